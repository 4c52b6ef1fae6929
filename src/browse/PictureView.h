#pragma once

#include <QImage>
#include <QString>

namespace vorn {

// The view's own image: what the view shows stays there until it is cleared or drawn
// over, whatever the window system does. It has the size of the view on screen.
class PictureView {
public:
    PictureView();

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

    QSize Size() const { return image_.size(); }
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    static QRgb Background();

private:
    QImage image_;
    QString notice_;
};

} // namespace vorn
