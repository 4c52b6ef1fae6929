#pragma once

// The picture a plug-in hands back: a top-down 32-bit bitmap (blue, green, red, and an
// unused byte set to 0xFF) in the program's memory blocks, with its header. Freed unless handed
// over, however decoding ends.

#include "PictureLimit.h"
#include "decode/ImagePluginAbi.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vorn::spi {

class Bitmap32 {
public:
    Bitmap32() = default;
    Bitmap32(const Bitmap32&) = delete;
    Bitmap32& operator=(const Bitmap32&) = delete;
    ~Bitmap32()
    {
        LocalBlockFree(info_);
        LocalBlockFree(pixels_);
    }

    // SpiSuccess, or why not: a picture over the program's pixel limit is refused
    // before any memory is asked for. A decoder that tries another way after a failed
    // one allocates again; what the first way held is let go.
    std::int32_t Allocate(std::int64_t width, std::int64_t height)
    {
        LocalBlockFree(info_);
        LocalBlockFree(pixels_);
        info_ = nullptr;
        pixels_ = nullptr;
        width_ = 0;
        height_ = 0;
        if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
            return SpiBrokenData;
        if (width * height > kPluginMaxPixels)
            return SpiOutOfMemory;
        width_ = width;
        height_ = height;
        pixels_ = LocalBlockAlloc(std::size_t(width * height * 4));
        info_ = LocalBlockAlloc(sizeof(BitmapInfoHeader));
        return pixels_ != nullptr && info_ != nullptr ? SpiSuccess : SpiOutOfMemory;
    }

    std::int64_t Width() const { return width_; }
    std::int64_t Height() const { return height_; }
    std::size_t Stride() const { return std::size_t(width_) * 4; }
    std::uint8_t* Pixels() { return static_cast<std::uint8_t*>(LocalBlockLock(pixels_)); }
    std::uint8_t* Row(std::int64_t y) { return Pixels() + std::size_t(y) * Stride(); }

    // Lays pixels with alpha in the unused byte over the grey that stands for
    // transparency, and sets that byte to 0xFF, so that the program can keep the
    // pixels as they are.
    void CompositeOverBackground()
    {
        constexpr unsigned background = kTransparencyBackground;
        std::uint8_t* p = Pixels();
        for (std::int64_t i = 0; i < width_ * height_; ++i, p += 4) {
            const unsigned alpha = p[3];
            if (alpha != 255)
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t((p[c] * alpha + background * (255 - alpha) + 127) / 255);
            p[3] = 0xFF;
        }
    }

    // Writes the header and gives both blocks to the caller.
    std::int32_t HandOver(LocalHandle* info, LocalHandle* pixels)
    {
        BitmapInfoHeader header {};
        header.biSize = sizeof header;
        header.biWidth = std::int32_t(width_);
        header.biHeight = -std::int32_t(height_); // top-down
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = kBiRgb;
        header.biSizeImage
            = std::uint32_t(std::min<std::size_t>(Stride() * std::size_t(height_), UINT32_MAX));
        std::memcpy(LocalBlockLock(info_), &header, sizeof header);
        *info = info_;
        *pixels = pixels_;
        info_ = nullptr;
        pixels_ = nullptr;
        return SpiSuccess;
    }

private:
    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
    LocalHandle info_ = nullptr;
    LocalHandle pixels_ = nullptr;
};

// Whether the host wants the decode called off; asked between pieces of work.
inline bool HostCalledOff(
    SpiProgressCallback progress, std::int64_t done, std::int64_t total, std::int32_t data)
{
    return progress != nullptr
        && progress(std::int32_t(std::min<std::int64_t>(done, INT32_MAX)),
               std::int32_t(std::min<std::int64_t>(total, INT32_MAX)), data)
        != 0;
}

// What a plug-in's decoding does: the picture of the file at `path`, read from byte
// `offset`, into `bitmap`; SpiSuccess or why not.
using FileDecoder = std::int32_t (*)(const char* path, std::int32_t offset, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data);

// GetPicture's whole answer for a plug-in that reads files: the arguments checked
// (an offset only where `offsets` says the decoder takes one), the picture decoded,
// and both blocks handed over on success.
inline std::int32_t GetPictureOfFile(FileDecoder decode, bool offsets, const char* input,
    std::int32_t offset, std::uint32_t flags, LocalHandle* info, LocalHandle* pixels,
    SpiProgressCallback progress, std::int32_t data)
{
    if (input == nullptr || info == nullptr || pixels == nullptr || offset < 0)
        return SpiInternalError;
    if ((flags & kSpiInputMask) != kSpiInputFile || (offset != 0 && !offsets))
        return SpiNotImplemented;
    Bitmap32 bitmap;
    const std::int32_t result = decode(input, offset, bitmap, progress, data);
    return result == SpiSuccess ? bitmap.HandOver(info, pixels) : result;
}

} // namespace vorn::spi
