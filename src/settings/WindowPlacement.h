#pragma once

#include <QRect>

namespace vorn {

// The main window's restored rectangle (left, top, right, bottom, in screen pixels of
// its client area) and how it is shown.
struct WindowPlacement {
    enum ShowState { Normal = 1, Minimized = 2, Maximized = 3 };

    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Show = Normal;

    bool operator==(const WindowPlacement&) const = default;
};

// Where the window opens when no option file remembers a place: centred in the
// screen's free area (`available`, without panels) at about two thirds of its width
// and height, so that a first picture shows large enough to judge. Never smaller than
// the window's designed rectangle `designed`, never larger than the area; shown
// normally.
WindowPlacement FirstStartPlacement(const QRect& available, const WindowPlacement& designed);

// The window whose placement the option file remembers. Saving asks it, loading tells
// it at once; the placement is never held anywhere else.
class WindowPlacementHost {
public:
    virtual ~WindowPlacementHost() = default;
    virtual WindowPlacement QueryPlacement() const = 0;
    virtual void ApplyPlacement(const WindowPlacement& placement) = 0;
    // The free area of the screen the window opens on.
    virtual QRect AvailableArea() const = 0;
};

} // namespace vorn
