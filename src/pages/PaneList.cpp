#include "PaneList.h"

#include "app/InputMasks.h"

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
    // The owner decides what a press selects; the list does nothing of its own.
    if (OnPress)
        OnPress(ButtonMask(event->button()), ModifierMask(event->modifiers()), RowAt(event));
}

void PaneList::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnRelease)
        OnRelease(ButtonMask(event->button()), ModifierMask(event->modifiers()), RowAt(event));
}

void PaneList::mouseMoveEvent(QMouseEvent* /*event*/)
{
    if (OnHover)
        OnHover();
}

void PaneList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is another press, as in a list that takes clicks one by one.
    mousePressEvent(event);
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
