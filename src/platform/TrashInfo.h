#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vorn {

// What a trash keeps beside each trashed file, in info/NAME.trashinfo: where the file
// was and when it was trashed.
struct TrashInfo {
    QString originalPath; // absolute and cleaned, with the file name's exact bytes
    QDateTime deleted; // local time, in whole seconds
};

// The info file's text read. Its "Path" is percent-encoded bytes; a relative one (as a
// volume's own trash may record) lies below `volumeTop`, the volume's top folder.
// Nothing when the path or the deletion time is missing, or the path cannot be a file's.
std::optional<TrashInfo> ParseTrashInfo(QByteArrayView text, const QString& volumeTop);

} // namespace vorn
