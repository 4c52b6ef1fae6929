#include "QtPictureDecoder.h"

#include "BackBuffer.h"
#include "ImagePluginAbi.h"
#include "PictureLimits.h"
#include "ScaleDown.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace vorn {

namespace {

// Qt's BMP reader fills in the rows a truncated file lacks and reports success, so an
// uncompressed bitmap's length is checked against its header here.
bool IsTruncatedBmp(const QByteArray& data)
{
    constexpr qsizetype kHeaders = 14 + 40;
    if (!data.startsWith("BM") || data.size() < kHeaders)
        return data.startsWith("BM");
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 pixelsAt = qFromLittleEndian<quint32>(bytes + 10);
    const qint64 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint64 height = qAbs(qint64(qFromLittleEndian<qint32>(bytes + 22)));
    const quint16 bits = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    constexpr quint32 kUncompressed = 0;
    constexpr quint32 kBitFields = 3;
    if (compression != kUncompressed && compression != kBitFields)
        return false; // run-length data has no fixed length; Qt checks it as it reads
    const qint64 stride = (width * bits + 31) / 32 * 4;
    // Divided rather than multiplied: a crafted width and height would overflow.
    return width <= 0 || qint64(pixelsAt) > data.size()
        || (height > 0 && stride > (data.size() - qint64(pixelsAt)) / height);
}

} // namespace

bool DecodeWithQt(const QByteArray& data, BackBuffer& buffer, const ViewCover& cover)
{
    if (IsTruncatedBmp(data))
        return false;
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // Qt's own limit (256 MB) would refuse camera-sized pictures and let a GIF canvas of
    // a gigabyte through; ours is the picture limit at four bytes a pixel.
    reader.setAllocationLimit(int(MaxPicturePixels() * 4 >> 20)); // in megabytes
    const QSize size = reader.size();
    if (size.isValid() && !FitsPictureLimit(size.width(), size.height()))
        return false;
    const std::optional<QSize> shown = size.isValid() ? cover.StoredTarget(size) : std::nullopt;
    if (shown && shown->width() < size.width() && shown->height() < size.height())
        reader.setScaledSize(*shown);

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    if (!FitsPictureLimit(image.width(), image.height()))
        return false;

    // The decoded image is drawn straight into the back buffer, so no third full-size
    // copy is ever made; transparent parts lie over the neutral grey.
    std::uint32_t* pixels = buffer.Allocate(image.width(), image.height());
    if (pixels == nullptr)
        return false;
    // Zoom levels count from the picture's own size, whatever size the reader gave.
    const bool reduced
        = size.isValid() && size.width() >= image.width() && size.height() >= image.height();
    buffer.SetStoredSize(reduced ? size : image.size());
    QImage target(reinterpret_cast<uchar*>(pixels), image.width(), image.height(),
        qsizetype(image.width()) * 4, QImage::Format_RGB32);
    const int grey = spi::kTransparencyBackground;
    if (image.hasAlphaChannel())
        target.fill(QColor(grey, grey, grey));
    QPainter painter(&target);
    if (!image.hasAlphaChannel())
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
    painter.end();
    // A reader that could not say the size beforehand gave the whole picture.
    ScaleDown(buffer, cover);
    return true;
}

} // namespace vorn
