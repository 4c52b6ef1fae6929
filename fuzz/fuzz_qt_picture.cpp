// Any file read through Qt's reader as the program does for BMP, GIF and misnamed
// pictures, into the back buffer.
#include "FuzzSupport.h"
#include "decode/BackBuffer.h"
#include "decode/QtPictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vorn::BackBuffer buffer;
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool whole = vorn::DecodeWithQt(bytes, buffer);
    // And for a small view, which Qt's reader reduces as it reads. The reduction is one
    // loop at any size: a picture near the pixel limit would only spend the run's time
    // in it under the sanitizers (seconds where the program takes a fraction of one).
    constexpr qint64 kReducedPixelsAtMost = qint64(16) << 20;
    if (!whole || qint64(buffer.Width()) * buffer.Height() <= kReducedPixelsAtMost)
        vorn::DecodeWithQt(bytes, buffer, vorn::ViewCover(QSize(37, 23), false));
    return 0;
}
