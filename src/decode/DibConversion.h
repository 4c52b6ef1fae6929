#pragma once

#include "ImagePluginAbi.h"

#include <QSize>

#include <cstddef>
#include <optional>

namespace vorn {

class BackBuffer;

// Copies a device-independent bitmap (as an image plug-in returns it: a header with
// its colour table, and the pixel rows) into the back buffer. Handles 1, 4, 8, 16, 24
// and 32 bits a pixel, bottom-up and top-down rows. Both blocks are checked against
// their sizes first: a bitmap that does not fit its blocks, or that is compressed or
// absurdly large, is refused and nothing is read outside them.
bool CopyDibToBuffer(const void* info, std::size_t infoSize, const void* pixels,
    std::size_t pixelsSize, BackBuffer& buffer);

// The picture's size when the bitmap is already as the buffer holds pictures: 32 bits,
// top row first, rows unpadded, the unused byte 0xFF (looked at in the first and last
// rows). Such pixels can become the buffer's memory unchanged.
std::optional<QSize> BufferReadyDibSize(
    const void* info, std::size_t infoSize, const void* pixels, std::size_t pixelsSize);

} // namespace vorn
