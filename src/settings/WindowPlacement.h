#pragma once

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

// The window whose placement the option file remembers. Saving asks it, loading tells
// it at once; the placement is never held anywhere else.
class WindowPlacementHost {
public:
    virtual ~WindowPlacementHost() = default;
    virtual WindowPlacement QueryPlacement() const = 0;
    virtual void ApplyPlacement(const WindowPlacement& placement) = 0;
};

} // namespace vorn
