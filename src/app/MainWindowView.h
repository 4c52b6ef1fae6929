#pragma once

namespace vorn {

// What start-up and the commands ask of the main window's visible parts.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // Draws the current picture into the view (0: in the current display mode).
    virtual void DrawPicture(int mode) = 0;
    // Rebuilds the status line and the window title.
    virtual void UpdateStatus() = 0;
    // Fills the page list and the ten slots of the current page.
    virtual void FillPanes() = 0;
};

} // namespace vorn
