#include "PictureView.h"

#include <QPainter>

namespace vorn {

QRgb PictureView::Background()
{
    return qRgb(0x30, 0x30, 0x30); // dark and neutral, so photographs stand out
}

void PictureView::Resize(QSize size, qreal devicePixelRatio)
{
    size = size.expandedTo(QSize(0, 0));
    if (size == size_ && devicePixelRatio == devicePixelRatio_)
        return;
    size_ = size;
    devicePixelRatio_ = devicePixelRatio;
    if (image_.isNull())
        return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Background());
    resized.setDevicePixelRatio(devicePixelRatio);
    if (!resized.isNull()) {
        QImage old = image_;
        old.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, old);
    }
    image_ = std::move(resized);
}

QImage& PictureView::Image()
{
    if (image_.isNull() && !size_.isEmpty()) {
        image_ = QImage(size_, QImage::Format_RGB32);
        image_.fill(Background());
        image_.setDevicePixelRatio(devicePixelRatio_);
    }
    return image_;
}

void PictureView::Clear()
{
    if (!image_.isNull())
        image_.fill(Background());
    notice_.clear();
}

void PictureView::ShowNotice(const QString& notice)
{
    if (!image_.isNull())
        image_.fill(Background());
    notice_ = notice;
}

} // namespace vorn
