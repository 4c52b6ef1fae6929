// Any file that starts like a JPEG, decoded by the program's JPEG path.
#include "FuzzSupport.h"
#include "decode/BackBuffer.h"
#include "decode/JpegDecoder.h"
#include "decode/ViewCover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vorn::JpegDecoder decoder;
    static vorn::BackBuffer buffer;
    if (!decoder.IsCmyk(data, qint64(size))) {
        decoder.Decode(data, qint64(size), buffer);
        // Decoding for a small view runs libjpeg's scaled code instead: upright and turned.
        decoder.Decode(
            data, qint64(size), buffer, nullptr, vorn::ViewCover(QSize(37, 23), size % 2 == 1));
    }
    return 0;
}
