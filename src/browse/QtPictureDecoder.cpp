#include "QtPictureDecoder.h"

#include "BackBuffer.h"
#include "ImagePluginAbi.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <cstring>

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
    return width <= 0 || qint64(pixelsAt) + stride * height > data.size();
}

} // namespace

bool DecodeWithQt(const QByteArray& data, BackBuffer& buffer)
{
    if (IsTruncatedBmp(data))
        return false;
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // Qt's own limit (256 MB) would refuse camera-sized pictures; ours is set by pixels.
    reader.setAllocationLimit(int(spi::kMaxPicturePixels * 8 >> 20)); // in megabytes
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > spi::kMaxPicturePixels)
        return false;

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    if (qint64(image.width()) * image.height() > spi::kMaxPicturePixels)
        return false;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        const int grey = spi::kTransparencyBackground;
        flat.fill(QColor(grey, grey, grey));
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = std::move(flat);
    } else {
        image.convertTo(QImage::Format_RGB32);
    }

    std::uint32_t* pixels = buffer.Allocate(image.width(), image.height());
    if (pixels == nullptr)
        return false;
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels + std::size_t(y) * image.width(), image.constScanLine(y), rowBytes);
    return true;
}

} // namespace vorn
