#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace vorn {

struct MainWindowState;
struct PageTable;
class SlotTable;

// The status line: mode, position, name and size of the current picture, the zoom
// level while a zoom is on, the lock, and where it was just copied to. For example
//   [コピー] 3/120 img_0003.jpg 1.52MB 200% < 転送・削除ロック > < 風景 へコピー済>
// The size is read from the disk each time.
QString ComposeStatusLine(const MainWindowState& state, const PageTable& pages,
    const SlotTable& slots, const QLocale& locale);

// The size piece: "  523B", " 1.5KB", " 976.56KB", or "  NotFound" when there is no
// file. Quotients are truncated to two decimals and written in their shortest form with
// the locale's decimal separator.
QString StatusSizeText(std::optional<qint64> size, const QLocale& locale);

// The window title naming the source folder ("Vorn [ /photos/trip/ ]"), or nothing
// when the title is to stay as it is: no folder is open, or it already names it.
std::optional<QString> StatusTitle(const QString& currentTitle, const QString& sourceFolder);

} // namespace vorn
