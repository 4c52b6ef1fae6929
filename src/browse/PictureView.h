#pragma once

#include <QImage>
#include <QString>

namespace vorn {

// The view's own image: what the view shows stays there until it is cleared or drawn
// over, whatever the window system does. It has the size of the view on screen.
class PictureView {
public:
    // Follows the view's new size in device pixels, keeping what it showed at the
    // top-left corner. `devicePixelRatio` lets a high-density screen show the image
    // pixel for pixel, so a fitted picture stays sharp.
    void Resize(QSize size, qreal devicePixelRatio = 1.0);

    // Fills the view with its background, and takes down any notice.
    void Clear();

    // Fills the view with its background and puts up a notice in place of a picture,
    // so that a picture that cannot be shown never leaves the previous one on screen.
    void ShowNotice(const QString& notice);
    // The notice on show, or empty text.
    const QString& Notice() const { return notice_; }

    QSize Size() const { return size_; }
    // The image to draw on, made on first use: until something is drawn the view is
    // only its background, and a window that has shown no picture yet (one starting
    // up) need not fill megabytes of it.
    QImage& Image();
    // What the view holds, or a null image while it is only its background.
    const QImage& Image() const { return image_; }

    static QRgb Background();

private:
    QSize size_ { 0, 0 };
    qreal devicePixelRatio_ = 1.0;
    QImage image_;
    QString notice_;
};

} // namespace vorn
