#pragma once

#include <QPointF>
#include <QString>

#include <optional>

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
    // Selects the current page's row in the page list and shows its slots.
    virtual void ShowCurrentPage() = 0;
    // Selects the row of `page`, which scrolls it into view.
    virtual void SelectPageRow(int page) = 0;
    // Rewrites the ten slot rows from the current page.
    virtual void RefreshFolderList() = 0;
    // Rewrites the page rows from the page table (as many rows as pages, in order),
    // leaving the selection to the caller.
    virtual void RefreshPageRows() = 0;
    // Gives the keyboard focus to the page list, so the keys keep working after a
    // button was clicked.
    virtual void FocusPageList() = 0;
    // Opens the folder editor for a slot of the current page; true when it registered
    // or cleared the slot.
    virtual bool OpenFolderEditor(int slot) = 0;
    // Shows what the last operation did ("a.jpg → 猫") for a few seconds, and brings the
    // undo command up to date.
    virtual void ShowLastAction(const QString& text) = 0;
    // Where the pointer is over the picture's view, in the view's pixels; nothing when
    // it is elsewhere.
    virtual std::optional<QPointF> PointerOnView() const { return std::nullopt; }
    // The filmstrip option changed: shows or hides the row of thumbnails.
    virtual void ShowFilmstrip(bool /*shown*/) { }
};

} // namespace vorn
