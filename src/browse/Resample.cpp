#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

void ResamplePixels(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* destination, int destinationStride, QSize fitted)
{
    const int dw = fitted.width();
    const int dh = fitted.height();
    if (dw <= 0 || dh <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const double ratio = double(sourceHeight) / dh;

    std::vector<int> columns(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x)
        columns[std::size_t(x)] = std::min(int(std::floor(x * ratio)), sourceWidth - 1);

    for (int y = 0; y < dh; ++y) {
        // y counts rows from the bottom, in the destination and in the source.
        const int sy = std::min(int(std::floor(y * ratio)), sourceHeight - 1);
        const std::uint32_t* from
            = source + std::size_t(sourceHeight - 1 - sy) * std::size_t(sourceWidth);
        std::uint32_t* to = destination + std::size_t(dh - 1 - y) * std::size_t(destinationStride);
        for (int x = 0; x < dw; ++x)
            to[x] = from[columns[std::size_t(x)]];
    }
}

} // namespace vorn
