#include "StatusCaption.h"

#include "browse/ShotGrouping.h"
#include "core/MainWindowState.h"
#include "core/SlotTable.h"
#include "pages/ShownName.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>

#include <array>

namespace vorn {

QString StatusSizeText(std::optional<qint64> size, const QLocale& locale)
{
    if (!size)
        //: Status line, in place of the picture's size: its file is no longer there.
        return QStringLiteral("  ")
            + QCoreApplication::translate("vorn::StatusCaption", "NotFound");
    const quint64 bytes = quint64(std::max<qint64>(*size, 0));
    if (bytes < 1024)
        return QStringLiteral("  %1B").arg(bytes);

    static constexpr std::array<const char*, 4> kUnits { "KB", "MB", "GB", "TB" };
    quint64 unit = 1024;
    std::size_t index = 0;
    while (index + 1 < kUnits.size() && bytes >= unit * 1024) {
        unit *= 1024;
        ++index;
    }
    // Hundredths, truncated, in whole numbers so that no rounding creeps in.
    const quint64 hundredths = bytes / unit * 100 + bytes % unit * 100 / unit;
    QString number = QString::number(hundredths / 100);
    if (const quint64 fraction = hundredths % 100; fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(u'0'))
            digits.chop(1);
        number += locale.decimalPoint() + digits;
    }
    return u' ' + number + QLatin1String(kUnits[index]);
}

QString ComposeStatusLine(const MainWindowState& state, const PageTable& pages,
    const SlotTable& slots, const QLocale& locale)
{
    const ImageList& list = state.Images;
    QString line;
    if (state.TransferMode == 0) {
        //: Status line, first word: a slot's key moves the picture.
        line = QCoreApplication::translate("vorn::StatusCaption", "[移動]");
    } else {
        //: Status line, first word: a slot's key copies the picture.
        line = QCoreApplication::translate("vorn::StatusCaption", "[コピー]");
    }
    line += u' ';
    line += QStringLiteral("%1/%2 ").arg(list.CurrentIndex).arg(list.ImageCount());
    const bool hasCurrent = list.CurrentIndex >= 1 && list.CurrentIndex <= list.ImageCount();
    if (hasCurrent && state.PictureLoaded) {
        // A shot counts once, and says what it holds besides the picture on show.
        line += ShotSummary(
            list.ImageName(list.CurrentIndex), list.CompanionNames(list.CurrentIndex));
        const auto facts = GetFile(list.ImagePath(list.CurrentIndex));
        line += StatusSizeText(facts ? std::optional<qint64>(facts->Size) : std::nullopt, locale);
        if (state.Zoom != 0)
            line += QStringLiteral(" %1%").arg(state.Zoom);
    }
    if (state.TransferLock)
        //: Status line: the lock is on; no picture can be moved, copied or deleted.
        line += u' ' + QCoreApplication::translate("vorn::StatusCaption", "< 転送・削除ロック >")
            + u' ';
    if (state.JustCopied && pages.IsPage(pages.CurrentPage) && state.CopiedSlot >= 0
        && state.CopiedSlot < SlotsPerPage) {
        //: Status line: the picture on show was just copied to the slot named %1.
        line += QCoreApplication::translate("vorn::StatusCaption", "< %1 へコピー済>")
                    .arg(ShownName(slots.Slot(pages.CurrentPage, state.CopiedSlot).FolderName));
    }
    return line;
}

std::optional<QString> StatusTitle(const QString& currentTitle, const QString& sourceFolder)
{
    if (sourceFolder.isEmpty())
        return std::nullopt;
    const QString ending = QStringLiteral(" [ ") + sourceFolder + QStringLiteral(" ]");
    // Only the ending counts, whatever text stands before it.
    if (currentTitle.endsWith(ending))
        return std::nullopt;
    return QStringLiteral("Vorn") + ending;
}

} // namespace vorn
