#pragma once

// The view fits pictures with the same rule that decoding sizes them by.
#include "decode/FittedSize.h"

#include <QSize>

#include <cstdint>

namespace vorn {

// Nearest-neighbour resampling with one ratio, taken from the heights, for both axes:
// destination pixel (x, y), counted from the bottom-left, takes the source pixel
// (floor(x * r), floor(y * r)) with r = H / dh. Columns past the source's last one (a
// picture at least twice as wide as tall can ask for them) take its last column.
// Both buffers are 32-bit pixels, top row first, with strides counted in pixels.
// One pass over the destination with a precomputed column table.
void ResamplePixels(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* destination, int destinationStride, QSize fitted);

} // namespace vorn
