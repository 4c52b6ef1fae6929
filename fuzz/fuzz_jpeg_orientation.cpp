// Any bytes read for the Exif orientation a JPEG file asks to be shown in.
#include "FuzzSupport.h"
#include "decode/PictureOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int orientation = vorn::JpegOrientation(data, qint64(size));
    if (orientation < 1 || orientation > 8)
        __builtin_trap();
    return 0;
}
