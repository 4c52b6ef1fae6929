#include "PictureViewWidget.h"

#include "PictureView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vorn {

PictureViewWidget::PictureViewWidget(const PictureView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    // The image covers the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

int PictureViewWidget::ButtonMask(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

int PictureViewWidget::ShiftMask(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

QPointF PictureViewWidget::DevicePosition(const QMouseEvent* event) const
{
    return event->position() * devicePixelRatioF();
}

void PictureViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage& image = view_.Image();
    if (image.deviceIndependentSize() != QSizeF(size()))
        painter.fillRect(event->rect(), QColor(PictureView::Background()));
    painter.drawImage(QPointF(0, 0), image);
}

void PictureViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (OnMousePress)
        OnMousePress(
            ButtonMask(event->button()), ShiftMask(event->modifiers()), DevicePosition(event));
}

void PictureViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(
            ButtonMask(event->buttons()), ShiftMask(event->modifiers()), DevicePosition(event));
}

void PictureViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseRelease)
        OnMouseRelease(
            ButtonMask(event->button()), ShiftMask(event->modifiers()), DevicePosition(event));
}

} // namespace vorn
