// The baseline for the first picture at start-up: a Qt window of the program's size
// that decodes one JPEG with TurboJPEG, whole, fits it into the window and paints it,
// with nothing else around it.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <turbojpeg.h>

namespace {

// Gives a null image when the file won't open, the header can't be read or the decode reports
// failure; the window then stays black.
QImage DecodeJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    tjhandle decoder = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colours = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    QImage picture;
    if (tjDecompressHeader3(decoder, data, static_cast<unsigned long>(bytes.size()), &width,
            &height, &subsampling, &colours)
        == 0) {
        // RGBX8888 and TJPF_RGBX share one byte order, so the decoder writes straight into the
        // image's rows, with bytesPerLine as the pitch.
        picture = QImage(width, height, QImage::Format_RGBX8888);
        if (tjDecompress2(decoder, data, static_cast<unsigned long>(bytes.size()),
                picture.bits(), width, int(picture.bytesPerLine()), height, TJPF_RGBX, 0)
            != 0)
            picture = QImage();
    }
    tjDestroy(decoder);
    return picture;
}

class PictureWindow final : public QWidget {
public:
    explicit PictureWindow(QImage picture)
        : picture_(std::move(picture))
    {
        // Qt no longer clears the background, so paintEvent must cover the whole widget itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (picture_.isNull())
            return;
        // Scales on the first paint and after a resize that changes the fit; other repaints reuse
        // fitted_. A 4000x3000 picture in 1280x900 becomes 1200x900, leaving 80 black columns at
        // the right.
        if (fitted_.size() != picture_.size().scaled(size(), Qt::KeepAspectRatio))
            fitted_ = picture_.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation);
        painter.drawImage(0, 0, fitted_);
    }

private:
    QImage picture_;
    QImage fitted_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Decoding ends before the window is shown, so the first paint already has the picture.
    PictureWindow window(argc > 1 ? DecodeJpeg(QString::fromLocal8Bit(argv[1])) : QImage());
    window.resize(1280, 900);
    window.show();
    return QApplication::exec();
}
