#pragma once

#include <QRect>
#include <QSize>

#include <array>

namespace vorn {

// Where every control of the main window goes for a client area of a given size: the
// left column (slot list, four command buttons, page list with its four small
// buttons, each under a titled bar), the view filling the rest, the status bar along
// the bottom. Adjacent buttons overlap by one pixel.
struct MainWindowGeometry {
    std::array<QRect, 6> FolderCaption; // even: bars; odd: the caption on the bar before it
    QRect FolderList;
    QRect comDelete;
    QRect comResize;
    QRect comChangeTrans;
    QRect comLock;
    QRect Pages;
    QRect comSwapUp;
    QRect comSwapDown;
    QRect comAddPage;
    QRect comDelPage;
    QRect Display;
    QRect Bar;
};

// The layout for a client area of `client`. A client area too small for the left
// column is not refused: the page list keeps 30 pixels and what is below it may run
// past the edge; the view never gets a negative size.
MainWindowGeometry LayOutMainWindow(QSize client);

} // namespace vorn
