#pragma once

#include <QListWidget>

#include <functional>

namespace vorn {

// A flat list pane (the page list or the slot list). It never acts on keys or typed
// letters itself (the main window's key map gets them). It reports each mouse press
// with the row under the pointer (-1 for none), and a click when the same button comes
// up over the same row, as a push button does: dragging off the row takes the click
// back, and the second press of a double-click belongs to the first click.
class PaneList final : public QListWidget {
    Q_OBJECT

public:
    explicit PaneList(QWidget* parent = nullptr);

    std::function<void(int button, int shift, int row)> OnPress;
    std::function<void(int button, int shift, int row)> OnClick;
    std::function<void()> OnHover;
    std::function<void(bool focused)> OnFocus;

    // Selects the row and scrolls it into view.
    void SelectRow(int row);

    // Typed letters never move the selection.
    void keyboardSearch(const QString& /*search*/) override { }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int RowAt(const QMouseEvent* event) const;

    // The button of the press that a release may complete into a click (0 for none),
    // and the row it landed on.
    int pressedButton_ = 0;
    int pressedRow_ = -1;
};

} // namespace vorn
