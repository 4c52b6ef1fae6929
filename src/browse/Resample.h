#pragma once

#include <QSize>

#include <cstdint>
#include <optional>

namespace vorn {

// The size a W x H picture is fitted to in a view of Vw x Vh: the largest with the
// picture's proportions that fits, enlarging small pictures too. Computed in doubles
// with halves rounded to even, exactly as earlier versions of the program did, so a
// picture lands on the same pixels. Nothing when either size comes out as 0.
std::optional<QSize> FittedSize(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);

// Nearest-neighbour resampling with one ratio, taken from the heights, for both axes:
// destination pixel (x, y), counted from the bottom-left, takes the source pixel
// (floor(x * r), floor(y * r)) with r = H / dh. Columns past the source's last one (a
// picture at least twice as wide as tall can ask for them) take its last column.
// Both buffers are 32-bit pixels, top row first, with strides counted in pixels.
// One pass over the destination with a precomputed column table.
void ResamplePixels(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* destination, int destinationStride, QSize fitted);

} // namespace vorn
