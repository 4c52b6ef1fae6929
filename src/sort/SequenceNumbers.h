#pragma once

#include "core/OptionSettings.h"
#include "core/SlotTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorn {

// Sequence numbers run up to 999999; 1000000 is never used.
inline constexpr int kLastSequenceNumber = 999999;

// `number` padded on the left with zeros to `digits` digits; a longer number is
// written in full.
QString SequenceNumberText(int number, int digits);

// The sequence numbers already used in a folder for names made of `prefix`, a number
// written with `digits` digits, and an ending. The folder is read once, so finding a
// free number among tens of thousands of numbered pictures costs one listing rather
// than one file-system lookup per number tried.
class TakenNumbers {
public:
    enum class Ending {
        // A slot's own numbering: a number is taken when an ordinary file is named
        // prefix + number alone, or followed by a dot and any extension
        // ("cat_001.png", "cat_001.tar.gz").
        AnyExtension,
        // The same-name rules: a number is taken only by an entry named exactly
        // prefix + number + extension.
        ExactExtension,
    };

    // Each of `extensions` includes its dot; a shot that is sent as several files
    // needs a number free for every one of their endings (".JPG", ".CR2", ".xmp"). With
    // AnyExtension, an entry of any kind (a folder, a hidden file) named exactly
    // prefix + number + one of them takes the number too, since that file could not be
    // stored under that name.
    TakenNumbers(const QString& folder, const QString& prefix, int digits, Ending rule,
        const QStringList& extensions);

    bool IsTaken(int number) const;

    // The first number from `start` (negative counts as 0) that is not taken.
    std::optional<int> FirstFree(int start) const;

private:
    std::vector<bool> taken_;
};

// The name a slot's own numbering gives the next picture sent to it whose extension
// (with its dot) is the first of `extensions`, the others being those of the rest of
// its shot, for which the number must be free too: the slot's number name and the connect text
// (none without a number name), then the first number not taken in the slot's folder, searched from
// the slot's next number when numbers are remembered per slot and from the option's start
// otherwise, written with the option's digits. With number name "trip_", number 1 and three digits:
// "trip__001.jpg". Nothing when no number is free.
struct NumberedName {
    QString name;
    int number = 0;
};
std::optional<NumberedName> NextNumberedName(
    const DestinationSlot& slot, const OptionSettings& options, const QStringList& extensions);

struct ProgramContext;

// The name NextNumberedName gives the picture on show next in `slot` (a ".jpg" picture
// when none is shown): what the folder editor shows while the user types. Empty when
// no number is free.
QString NextNumberedNameOnShow(const ProgramContext& context, const DestinationSlot& slot);

} // namespace vorn
