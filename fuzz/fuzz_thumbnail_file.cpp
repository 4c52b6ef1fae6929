// Any bytes where the shared thumbnail cache keeps a thumbnail, read as the filmstrip
// reads them: another program, or anyone who could write there, may have put anything
// in its place.
#include "FuzzSupport.h"
#include "platform/ThumbnailCache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vorn::ThumbnailOriginal original { QStringLiteral("/p/IMG_0001.JPG"),
        QByteArrayLiteral("file:///p/IMG_0001.JPG"), 1700000000, 155165 };
    const std::optional<QImage> image = vorn::ParseThumbnail(bytes, original, 256);
    // What it gives is a picture of the size asked, with the original's keys.
    if (image
        && (image->isNull() || image->width() > 256 || image->height() > 256
            || image->text(QStringLiteral("Thumb::URI")).toLatin1() != original.Uri))
        __builtin_trap();
    return 0;
}
