/*
 * Turns an uncompressed bitmap into opaque 32-bit pixels, top row first, or recognises one already
 * laid out that way. Both functions copy the header out and test it against the block sizes before
 * they read a pixel, and neither changes its input. CopyDibToBuffer allocates the target only
 * after these tests, so a refused bitmap leaves the buffer untouched, then converts row by row
 * according to depth. BufferReadyDibSize copies no pixels and only answers with a size.
 */
#include "DibConversion.h"

#include "BackBuffer.h"
#include "PictureLimits.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vorn {

using spi::BitmapInfoHeader;
using spi::RgbQuad;

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t FromQuad(const RgbQuad& q)
{
    return kOpaque | (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

// 5 bits of each colour, as in a 16-bit bitmap without colour masks.
std::uint32_t From555(std::uint16_t v)
{
    // The top bits are repeated at the bottom so that the range is filled: 31 becomes 248 | 7 =
    // 255, where a shift alone would stop at 248, and 16 becomes 128 | 4 = 132.
    const auto expand = [](unsigned c) { return (c << 3) | (c >> 2); };
    return kOpaque | (expand((v >> 10) & 31) << 16) | (expand((v >> 5) & 31) << 8) | expand(v & 31);
}

} // namespace

bool CopyDibToBuffer(const void* info, std::size_t infoSize, const void* pixels,
    std::size_t pixelsSize, BackBuffer& buffer)
{
    if (info == nullptr || pixels == nullptr || infoSize < sizeof(BitmapInfoHeader))
        return false;
    // Copied rather than cast, as the block may not be aligned for the structure.
    BitmapInfoHeader h;
    std::memcpy(&h, info, sizeof h);
    const int bits = h.biBitCount;
    const bool knownDepth
        = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // A header longer than this structure is accepted, and biSize then says where the colour table
    // starts. INT32_MIN is refused because its positive counterpart does not fit 32 bits.
    if (h.biSize < sizeof h || h.biSize > infoSize || h.biWidth <= 0 || h.biHeight == 0
        || h.biHeight == INT32_MIN || h.biCompression != spi::kBiRgb || !knownDepth)
        return false;

    const std::int64_t width = h.biWidth;
    const bool bottomUp = h.biHeight > 0;
    const std::int64_t height = bottomUp ? h.biHeight : -std::int64_t(h.biHeight);
    if (!FitsPictureLimit(width, height))
        return false;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes of which 15 are used.
    const std::size_t stride = static_cast<std::size_t>((width * bits + 31) / 32 * 4);
    // The row loops below do no bounds checks of their own and depend on this one.
    if (stride * static_cast<std::size_t>(height) > pixelsSize)
        return false;

    // The colour table follows the header; entries it lacks show black.
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        // A count of 0 stands for the full table, 16 entries at 4 bits.
        const std::size_t entries = h.biClrUsed != 0 ? h.biClrUsed : (std::size_t(1) << bits);
        const std::size_t available = (infoSize - h.biSize) / sizeof(RgbQuad);
        if (entries > available)
            return false;
        // Sized by depth and not by the stated count, so that every index a pixel can hold is
        // valid. With 10 entries at 4 bits, indexes 10 to 15 find opaque black.
        palette.assign(std::size_t(1) << bits, kOpaque);
        const auto* quads = reinterpret_cast<const unsigned char*>(info) + h.biSize;
        for (std::size_t i = 0; i < entries && i < palette.size(); ++i) {
            RgbQuad q;
            std::memcpy(&q, quads + i * sizeof q, sizeof q);
            palette[i] = FromQuad(q);
        }
    }

    std::uint32_t* out = buffer.Allocate(static_cast<int>(width), static_cast<int>(height));
    if (out == nullptr)
        return false;
    const auto* source = static_cast<const unsigned char*>(pixels);
    for (std::int64_t y = 0; y < height; ++y) {
        // A bottom-up bitmap is read from its last stored row: with 3 rows, y = 0 takes row 2.
        const unsigned char* row = source + (bottomUp ? height - 1 - y : y) * stride;
        std::uint32_t* target = out + y * width;
        switch (bits) {
        case 32:
            for (std::int64_t x = 0; x < width; ++x) {
                std::uint32_t v;
                std::memcpy(&v, row + x * 4, 4);
                // The fourth byte of the source is dropped, whatever it holds, and the pixel made
                // opaque.
                target[x] = kOpaque | (v & 0x00FFFFFFu);
            }
            break;
        case 24:
            for (std::int64_t x = 0; x < width; ++x) {
                const unsigned char* p = row + x * 3;
                target[x]
                    = kOpaque | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
            break;
        case 16:
            for (std::int64_t x = 0; x < width; ++x) {
                std::uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                target[x] = From555(v);
            }
            break;
        default: {
            // 1, 4 and 8 bits: indexes into the colour table, leftmost pixel in the
            // high bits of each byte.
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (std::int64_t x = 0; x < width; ++x) {
                const unsigned byte = row[x / perByte];
                // At 4 bits, x = 3 lies in byte 1 with shift (2 - 1 - 1) * 4 = 0, the low half; at
                // 1 bit, x = 10 lies in byte 1 with shift 5.
                const int shift = (perByte - 1 - int(x % perByte)) * bits;
                target[x] = palette[(byte >> shift) & mask];
            }
            break;
        }
        }
    }
    return true;
}

std::optional<QSize> BufferReadyDibSize(
    const void* info, std::size_t infoSize, const void* pixels, std::size_t pixelsSize)
{
    if (info == nullptr || pixels == nullptr || infoSize < sizeof(BitmapInfoHeader))
        return std::nullopt;
    BitmapInfoHeader h;
    std::memcpy(&h, info, sizeof h);
    // Only a negative height, meaning top row first, qualifies. At 32 bits a row is a whole number
    // of 4-byte words, so it has no padding and width * 4 is its stride.
    if (h.biSize < sizeof h || h.biSize > infoSize || h.biBitCount != 32
        || h.biCompression != spi::kBiRgb || h.biWidth <= 0 || h.biHeight >= 0
        || h.biHeight == INT32_MIN)
        return std::nullopt;
    const std::int64_t width = h.biWidth;
    const std::int64_t height = -std::int64_t(h.biHeight);
    if (!FitsPictureLimit(width, height) || std::size_t(width * height * 4) > pixelsSize)
        return std::nullopt;
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    // A picture one row high has that row checked twice, which does no harm.
    for (const std::int64_t row : { std::int64_t(0), height - 1 })
        for (std::int64_t x = 0; x < width; ++x)
            if (bytes[std::size_t((row * width + x) * 4 + 3)] != 0xFF)
                return std::nullopt;
    return QSize(int(width), int(height));
}

} // namespace vorn
