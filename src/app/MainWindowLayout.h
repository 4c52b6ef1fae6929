#pragma once

#include <QList>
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

// The picture alone on the screen: the view takes the whole client area but for the
// status bar, a thin bar along the bottom edge; the panes' rectangles are those of
// LayOutMainWindow, for panes that are hidden.
MainWindowGeometry LayOutPictureAlone(QSize client);

// The smallest client area at which no control covers another: the page list at its
// least height with its buttons above the status line, and a view beside the column.
QSize MinimumClientSize();

// Where a remembered window rectangle goes on the screens there are now (their
// available areas): where it was, while a good part of it is on one of them and it fits
// that screen; else wholly onto that screen, or the nearest, at its size or as much of
// it as fits.
QRect PlaceOnScreens(QRect remembered, const QList<QRect>& screens);

// A rectangle in the window system's device-independent points and the same one in
// the screen's own pixels, on a screen scaled by `ratio`: Qt keeps a screen's top-left
// corner where it is and scales what lies beyond it.
QRect ToScreenPixels(QRect points, QPoint screenOrigin, qreal ratio);
QRect FromScreenPixels(QRect pixels, QPoint screenOrigin, qreal ratio);

} // namespace vorn
