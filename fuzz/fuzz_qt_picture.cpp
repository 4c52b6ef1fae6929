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
    vorn::DecodeWithQt(bytes, buffer);
    // And for a small view, which Qt's reader reduces as it reads.
    vorn::DecodeWithQt(bytes, buffer, vorn::ViewCover(QSize(37, 23), false));
    return 0;
}
