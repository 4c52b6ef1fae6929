#pragma once

namespace vorn {

// What start-up and the commands ask of the main window's visible parts.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // The view's image changed: show it.
    virtual void RefreshView() = 0;
    // Neither minimised nor maximised.
    virtual bool IsWindowNormal() const = 0;
    // Rebuilds the status line and the window title.
    virtual void UpdateStatus() = 0;
    // Fills the page list and the ten slots of the current page.
    virtual void FillPanes() = 0;
};

} // namespace vorn
