#include "SequenceNumbers.h"

#include "browse/ShotGrouping.h"
#include "core/ProgramContext.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/PosixFiles.h"

#include <algorithm>

namespace vorn {

QString SequenceNumberText(int number, int digits)
{
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

TakenNumbers::TakenNumbers(const QString& folder, const QString& prefix, int digits, Ending rule,
    const QStringList& extensions)
    : taken_(kLastSequenceNumber + 1, false)
{
    constexpr qsizetype kMostDigits = 9; // more could not be a number up to 999999 written in full
    // The names as they are on disk, UTF-8 or not, so that a prefix with foreign bytes
    // finds its namesakes.
    const QString within = WithTrailingSlash(folder);
    for (const QString& name : FolderEntries(within)) {
        if (!name.startsWith(prefix))
            continue;
        const QStringView rest = QStringView(name).mid(prefix.size());
        const auto digitsEnd
            = std::find_if(rest.begin(), rest.end(), [](QChar c) { return c < u'0' || c > u'9'; });
        const qsizetype count = digitsEnd - rest.begin();
        if (count == 0 || count > kMostDigits)
            continue;
        // Only the number's own spelling counts: with three digits "cat_0012" is not 12,
        // and "cat_01" is no number at all.
        const bool padded = count == digits;
        const bool inFull = count > digits && (rest.front() != u'0' || count == 1);
        if (!padded && !inFull)
            continue;
        bool ok = false;
        const int number = rest.left(count).toInt(&ok);
        if (!ok || number > kLastSequenceNumber)
            continue;
        const QStringView tail = rest.mid(count);
        bool takes = std::any_of(extensions.begin(), extensions.end(),
            [&](const QString& extension) { return tail == extension; });
        if (rule == Ending::AnyExtension && !takes) {
            const bool ordinary = !name.startsWith(u'.') && FileExists(within + name);
            takes = ordinary && (tail.isEmpty() || tail.startsWith(u'.'));
        }
        if (takes)
            taken_[std::size_t(number)] = true;
    }
}

bool TakenNumbers::IsTaken(int number) const
{
    return number < 0 || number > kLastSequenceNumber || taken_[std::size_t(number)];
}

std::optional<int> TakenNumbers::FirstFree(int start) const
{
    for (int n = std::max(start, 0); n <= kLastSequenceNumber; ++n) {
        if (!taken_[std::size_t(n)])
            return n;
    }
    return std::nullopt;
}

std::optional<NumberedName> NextNumberedName(
    const DestinationSlot& slot, const OptionSettings& options, const QStringList& extensions)
{
    const int start = options.owMemIndSeqNum == 1 ? slot.NextNum : options.owSeqStart;
    const QString prefix
        = slot.NumName.isEmpty() ? QString() : slot.NumName + options.owConnectText;
    const int digits = options.owSequenceNum + 1;
    const std::optional<int> chosen = TakenNumbers(
        slot.FolderPath, prefix, digits, TakenNumbers::Ending::AnyExtension, extensions)
                                          .FirstFree(start);
    if (!chosen)
        return std::nullopt;
    return NumberedName { prefix + SequenceNumberText(*chosen, digits) + extensions.value(0),
        *chosen };
}

QString NextNumberedNameOnShow(const ProgramContext& context, const DestinationSlot& slot)
{
    const ImageList& list = context.State.Images;
    const bool shown = list.CurrentIndex >= 1 && list.CurrentIndex <= list.ImageCount();
    const QStringList extensions = shown
        ? ShotSuffixes(list.ImageName(list.CurrentIndex), list.CompanionNames(list.CurrentIndex))
        : QStringList { QStringLiteral(".jpg") };
    const std::optional<NumberedName> next = NextNumberedName(slot, context.Options, extensions);
    return next ? next->name : QString();
}

} // namespace vorn
