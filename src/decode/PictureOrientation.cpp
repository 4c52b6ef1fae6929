#include "PictureOrientation.h"

#include "BackBuffer.h"

#include <QImage>
#include <QTransform>

#include <cstring>
#include <libexif/exif-data.h>

namespace vorn {

int JpegOrientation(const uchar* data, qint64 size)
{
    // The Exif block is the first APP1 segment, within the first 64 KB and a little.
    constexpr qint64 kExifReach = 128 * 1024;
    ExifData* exif = exif_data_new_from_data(data, unsigned(std::min(size, kExifReach)));
    if (exif == nullptr)
        return 1;
    int orientation = 1;
    if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
        entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        if (value >= 1 && value <= 8)
            orientation = value;
    }
    exif_data_unref(exif);
    return orientation;
}

bool TurnUpright(BackBuffer& picture, int orientation)
{
    if (orientation <= 1 || orientation > 8 || picture.IsEmpty())
        return true;
    // A quarter turn where the picture lies on its side, then a mirror where needed.
    const QImage stored = picture.Image();
    const int quarter = orientation == 8 ? 270 : orientation >= 5 ? 90 : 0;
    QImage upright = quarter != 0 ? stored.transformed(QTransform().rotate(quarter)) : stored;
    switch (orientation) {
    case 2:
    case 5: upright = std::move(upright).mirrored(true, false); break;
    case 3: upright = std::move(upright).mirrored(true, true); break;
    case 4:
    case 7: upright = std::move(upright).mirrored(false, true); break;
    default: break;
    }
    if (upright.isNull())
        return false;
    upright = std::move(upright).convertToFormat(QImage::Format_RGB32);
    const QSize whole = picture.StoredSize();
    std::uint32_t* pixels = picture.Allocate(upright.width(), upright.height());
    if (pixels == nullptr)
        return false;
    picture.SetStoredSize(quarter != 0 ? whole.transposed() : whole);
    const std::size_t rowBytes = std::size_t(upright.width()) * 4;
    for (int y = 0; y < upright.height(); ++y)
        std::memcpy(pixels + std::size_t(y) * std::size_t(upright.width()),
            upright.constScanLine(y), rowBytes);
    return true;
}

} // namespace vorn
