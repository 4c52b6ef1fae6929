#pragma once

#include <QSet>
#include <QString>

namespace vorn {

// Sequence numbers run up to 999999; 1000000 is never used.
inline constexpr int kLastSequenceNumber = 999999;

// `number` padded on the left with zeros to `digits` digits; a longer number is
// written in full.
QString SequenceNumberText(int number, int digits);

// The names in one destination folder, read once, so that finding a free number among
// tens of thousands of numbered pictures costs one listing instead of one file-system
// lookup per number tried.
class FolderNames {
public:
    explicit FolderNames(const QString& folder);

    // True when any entry (file, folder, hidden or not) has exactly this name.
    bool Contains(const QString& name) const { return names_.contains(name); }

    // True when an ordinary file is named `stem`, or `stem` followed by a dot and any
    // extension ("cat_001.png" and "cat_001.tar.gz" both hold the stem "cat_001").
    bool HoldsStem(const QString& stem) const { return stems_.contains(stem); }

private:
    QSet<QString> names_;
    QSet<QString> stems_;
};

} // namespace vorn
