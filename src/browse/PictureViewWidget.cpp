#include "PictureViewWidget.h"

#include "PictureView.h"

#include <QPaintEvent>
#include <QPainter>

namespace vorn {

PictureViewWidget::PictureViewWidget(const PictureView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    // The image covers the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (view_.Size() != size())
        painter.fillRect(event->rect(), QColor(PictureView::Background()));
    painter.drawImage(event->rect().topLeft(), view_.Image(), event->rect());
}

void PictureViewWidget::resizeEvent(QResizeEvent* /*event*/)
{
    if (OnResized)
        OnResized(size());
}

} // namespace vorn
