#include "PictureView.h"

#include <QPainter>

namespace vorn {

PictureView::PictureView()
    : image_(QSize(0, 0), QImage::Format_RGB32)
{
}

QRgb PictureView::Background()
{
    return qRgb(0x30, 0x30, 0x30); // dark and neutral, so photographs stand out
}

void PictureView::Resize(QSize size, qreal devicePixelRatio)
{
    size = size.expandedTo(QSize(0, 0));
    if (size == image_.size() && devicePixelRatio == image_.devicePixelRatio())
        return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Background());
    resized.setDevicePixelRatio(devicePixelRatio);
    if (!image_.isNull() && !resized.isNull()) {
        QImage old = image_;
        old.setDevicePixelRatio(devicePixelRatio);
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, old);
    }
    image_ = std::move(resized);
}

void PictureView::Clear()
{
    image_.fill(Background());
    notice_.clear();
}

void PictureView::ShowNotice(const QString& notice)
{
    image_.fill(Background());
    notice_ = notice;
}

} // namespace vorn
