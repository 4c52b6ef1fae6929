#include "PictureViewWidget.h"

#include "PictureView.h"
#include "core/InputMasks.h"

#include <QEnterEvent>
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

QPointF PictureViewWidget::DevicePosition(const QMouseEvent* event) const
{
    return event->position() * devicePixelRatioF();
}

void PictureViewWidget::SetHint(const QString& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    update();
}

void PictureViewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QImage& image = view_.Image();
    if (image.isNull() || image.deviceIndependentSize() != QSizeF(size()))
        painter.fillRect(event->rect(), QColor(PictureView::Background()));
    painter.drawImage(QPointF(0, 0), image);
    if (!view_.Notice().isEmpty()) {
        painter.setPen(QColor(0xC0, 0xC0, 0xC0));
        // A long file name wraps anywhere rather than running off the view.
        painter.drawText(
            rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWrapAnywhere, view_.Notice());
    } else if (!hint_.isEmpty()) {
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, hint_);
    }
}

void PictureViewWidget::mousePressEvent(QMouseEvent* event)
{
    if (OnMousePress)
        OnMousePress(
            ButtonMask(event->button()), ModifierMask(event->modifiers()), DevicePosition(event));
}

void PictureViewWidget::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = DevicePosition(event);
    if (OnMouseMove)
        OnMouseMove(
            ButtonMask(event->buttons()), ModifierMask(event->modifiers()), DevicePosition(event));
}

void PictureViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseRelease)
        OnMouseRelease(
            ButtonMask(event->button()), ModifierMask(event->modifiers()), DevicePosition(event));
}

void PictureViewWidget::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 eighths of a degree; a touchpad or a free-running wheel sends
    // less at a time, and turning back starts afresh.
    constexpr int kNotch = 120;
    const int turn = event->angleDelta().y();
    if (turn == 0)
        return;
    if ((turn > 0) != (wheelTurn_ > 0))
        wheelTurn_ = 0;
    wheelTurn_ += turn;
    const int steps = wheelTurn_ / kNotch;
    wheelTurn_ -= steps * kNotch;
    event->accept();
    if (steps != 0 && OnWheel)
        OnWheel(steps, ModifierMask(event->modifiers()), event->position() * devicePixelRatioF());
}

void PictureViewWidget::enterEvent(QEnterEvent* event)
{
    pointer_ = event->position() * devicePixelRatioF();
}

void PictureViewWidget::leaveEvent(QEvent* /*event*/)
{
    pointer_.reset();
}

} // namespace vorn
