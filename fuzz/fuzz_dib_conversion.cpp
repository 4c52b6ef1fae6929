// Whatever blocks a plug-in might return: the first two bytes give the information
// block's length, the rest of the input is split into it and the pixel block.
#include "FuzzSupport.h"
#include "decode/BackBuffer.h"
#include "decode/DibConversion.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t infoSize
        = std::min<std::size_t>(size - 2, std::size_t(data[0] | data[1] << 8));
    // Blocks of their own exact sizes, so a read past either end is caught.
    const std::vector<std::uint8_t> info(data + 2, data + 2 + infoSize);
    const std::vector<std::uint8_t> pixels(data + 2 + infoSize, data + size);
    static vorn::BackBuffer buffer;
    vorn::CopyDibToBuffer(info.data(), info.size(), pixels.data(), pixels.size(), buffer);
    return 0;
}
