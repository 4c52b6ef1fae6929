#include "PaneList.h"

#include "core/InputMasks.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vorn {

PaneList::PaneList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setDragEnabled(false);
}

void PaneList::SelectRow(int row)
{
    if (row < 0 || row >= count())
        return;
    setCurrentRow(row);
    scrollToItem(item(row));
}

int PaneList::RowAt(const QMouseEvent* event) const
{
    const QListWidgetItem* hit = itemAt(event->position().toPoint());
    return hit == nullptr ? -1 : row(hit);
}

void PaneList::mousePressEvent(QMouseEvent* event)
{
    pressedButton_ = ButtonMask(event->button());
    pressedRow_ = RowAt(event);
    // The owner decides what a press selects; the list does nothing of its own.
    if (OnPress)
        OnPress(pressedButton_, ModifierMask(event->modifiers()), pressedRow_);
}

void PaneList::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = ButtonMask(event->button());
    if (button == 0 || button != pressedButton_)
        return;
    pressedButton_ = 0;
    const int row = RowAt(event);
    if (row == pressedRow_ && OnClick)
        OnClick(button, ModifierMask(event->modifiers()), row);
}

void PaneList::mouseMoveEvent(QMouseEvent* /*event*/)
{
    if (OnHover)
        OnHover();
}

void PaneList::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    // A double-click is one click: its second press must not send a second picture
    // the user never saw.
    pressedButton_ = 0;
}

void PaneList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    if (OnFocus)
        OnFocus(true);
}

void PaneList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    if (OnFocus)
        OnFocus(false);
}

void PaneList::keyPressEvent(QKeyEvent* event)
{
    // Every key belongs to the key map; the list's highlight moves only with the
    // current page.
    event->ignore();
}

} // namespace vorn
