// Any file that starts like a JPEG, decoded by the program's JPEG path.
#include "FuzzSupport.h"
#include "decode/BackBuffer.h"
#include "decode/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vorn::JpegDecoder decoder;
    static vorn::BackBuffer buffer;
    if (!decoder.IsCmyk(data, qint64(size)))
        decoder.Decode(data, qint64(size), buffer);
    return 0;
}
