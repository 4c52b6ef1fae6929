#include "FilmstripWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace vorn {

namespace {

// Draws a cell: the thumbnail centred in its box on the strip's dark ground, the
// current entry framed, a grey square where no thumbnail is at hand yet.
class CellPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        const QRect cell = option.rect;
        const QRect box
            = cell.adjusted(FilmstripWidget::kCellPadding, FilmstripWidget::kCellPadding,
                -FilmstripWidget::kCellPadding, -FilmstripWidget::kCellPadding);
        const bool current = (option.state & QStyle::State_Selected) != 0;
        if (current)
            painter->fillRect(cell, QColor(0x3d, 0x7e, 0xdb));
        const QPixmap thumbnail = index.data(Qt::DecorationRole).value<QPixmap>();
        if (thumbnail.isNull()) {
            painter->fillRect(box.adjusted(8, 8, -8, -8), QColor(72, 72, 72));
            return;
        }
        const QSizeF shown = thumbnail.deviceIndependentSize();
        const QPointF at(box.left() + (box.width() - shown.width()) / 2,
            box.top() + (box.height() - shown.height()) / 2);
        painter->drawPixmap(at, thumbnail);
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return { FilmstripWidget::kCell, FilmstripWidget::kCell };
    }
};

} // namespace

FilmstripWidget::FilmstripWidget(QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("Filmstrip"));
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setItemDelegate(new CellPainter(this));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, QColor(32, 32, 32));
    palette.setColor(QPalette::Window, QColor(32, 32, 32));
    setPalette(palette);
    setAutoFillBackground(true);
}

QRect FilmstripWidget::TakeRow(QRect& view)
{
    const int height = std::min(kHeight, view.height() * 2 / 3);
    const QRect row(view.left(), view.bottom() + 1 - height, view.width(), height);
    view.setHeight(view.height() - height);
    return row;
}

int FilmstripWidget::Slots() const
{
    const int slots = std::max(1, width() / kCell);
    return slots % 2 == 1 ? slots : slots - 1;
}

void FilmstripWidget::Place(int leadingEmpty, int current)
{
    const int used = Slots() * kCell;
    const int left = (width() - used) / 2 + leadingEmpty * kCell;
    setViewportMargins(left, 2, 0, 2);
    horizontalScrollBar()->setValue(0);
    const QModelIndex at = model() != nullptr ? model()->index(current, 0) : QModelIndex();
    if (at.isValid())
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    else if (selectionModel() != nullptr)
        selectionModel()->clear();
}

void FilmstripWidget::mousePressEvent(QMouseEvent* event)
{
    // Only a click acts, and it never changes the highlight itself: the picture it shows
    // moves the strip.
    pressedRow_
        = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    event->accept();
}

void FilmstripWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = indexAt(event->position().toPoint()).row();
    const bool clicked = event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_;
    pressedRow_ = -1;
    event->accept();
    if (clicked && OnClicked)
        OnClicked(row);
}

void FilmstripWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void FilmstripWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a second click.
    mousePressEvent(event);
}

void FilmstripWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace vorn
