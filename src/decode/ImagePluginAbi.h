#pragma once

// The binary interface between the program and its image plug-ins (dll/*.spi): the
// entry points GetPluginInfo, IsSupported and GetPicture, the bitmap header GetPicture
// fills, and the "local memory" blocks it hands over. Both sides compile this one
// header, so they agree on every byte. The blocks are plain heap blocks that know
// their own size, so the program can check a plug-in's answer before it reads it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vorn::spi {

// The 40-byte header of a device-independent bitmap. A positive height means the
// bottom row comes first; rows are padded to a multiple of 4 bytes. In 32-bit pixels
// the fourth byte is unused; a plug-in that sets it to 0xFF, in a top-down bitmap,
// lets the program keep the pixel block as it is instead of copying it.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// One entry of the colour table after the header: blue, green, red, unused.
struct RgbQuad {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};
static_assert(sizeof(RgbQuad) == 4);

inline constexpr std::uint32_t kBiRgb = 0; // uncompressed pixels

// Results of GetPicture.
enum SpiResult : std::int32_t {
    SpiSuccess = 0,
    SpiNotImplemented = -1,
    SpiAborted = 1, // the progress callback asked to stop
    SpiUnknownFormat = 2,
    SpiBrokenData = 3,
    SpiOutOfMemory = 4,
    SpiFileReadError = 6,
    SpiInternalError = 8,
};

// Bits 0 to 2 of GetPicture's flags: what its first argument is.
inline constexpr std::uint32_t kSpiInputMask = 7;
inline constexpr std::uint32_t kSpiInputFile = 0;

// A movable memory block, reached only through the functions below.
struct LocalBlock;
using LocalHandle = LocalBlock*;

namespace detail {
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};
inline BlockHeader* HeaderOf(LocalHandle handle)
{
    return reinterpret_cast<BlockHeader*>(handle);
}
} // namespace detail

// A new block of `size` bytes, or nothing when memory is short.
inline LocalHandle LocalBlockAlloc(std::size_t size)
{
    if (size > SIZE_MAX - sizeof(detail::BlockHeader))
        return nullptr;
    void* memory = std::malloc(sizeof(detail::BlockHeader) + size);
    if (memory == nullptr)
        return nullptr;
    new (memory) detail::BlockHeader { size };
    return static_cast<LocalHandle>(memory);
}

inline void* LocalBlockLock(LocalHandle handle)
{
    return handle == nullptr ? nullptr : detail::HeaderOf(handle) + 1;
}

inline void LocalBlockUnlock(LocalHandle /*handle*/) { }

inline std::size_t LocalBlockSize(LocalHandle handle)
{
    return handle == nullptr ? 0 : detail::HeaderOf(handle)->size;
}

inline void LocalBlockFree(LocalHandle handle)
{
    std::free(handle);
}

// The block whose memory LocalBlockLock gave as `locked`.
inline LocalHandle LocalBlockOf(void* locked)
{
    return locked == nullptr
        ? nullptr
        : reinterpret_cast<LocalHandle>(static_cast<detail::BlockHeader*>(locked) - 1);
}

// Called now and then while a picture is decoded; a non-zero answer stops the decode,
// which then returns SpiAborted.
using SpiProgressCallback
    = std::int32_t (*)(std::int32_t done, std::int32_t total, std::int32_t data);

// GetPicture(input, offset, flags, &info, &pixels, progress, data): decodes the file
// named by `input` (a NUL-terminated path in the file system's encoding), starting at
// byte `offset`, into an information block (header and colour table) and a pixel
// block, which belong to the caller on success. Returns SpiSuccess or an error.
using GetPictureFunction
    = std::int32_t (*)(const char* input, std::int32_t offset, std::uint32_t flags,
        LocalHandle* info, LocalHandle* pixels, SpiProgressCallback progress, std::int32_t data);

inline constexpr const char* kGetPictureSymbol = "GetPicture";

// GetPluginInfo(number, buffer, length): what the plug-in is. Number 0 gives the
// interface version, kInterfaceVersion; 1 the plug-in's own name; 2n + 2 the n-th
// group of file-name patterns ("*.png", or several joined by ';', as "*.tif;*.tiff")
// and 2n + 3 its description ("PNG"). Writes a NUL-terminated text of at most
// `length` bytes into `buffer` and returns its length without the NUL; 0 past the
// last entry.
using GetPluginInfoFunction
    = std::int32_t (*)(std::int32_t number, char* buffer, std::int32_t length);

inline constexpr const char* kGetPluginInfoSymbol = "GetPluginInfo";
inline constexpr const char* kInterfaceVersion = "00IN";

// IsSupported(name, head): non-zero when the plug-in decodes the file, judged by its
// name (a path in the file system's encoding) and its first kHeadBytes bytes (a short
// file is padded with zeros).
using IsSupportedFunction = std::int32_t (*)(const char* name, const void* head);

inline constexpr const char* kIsSupportedSymbol = "IsSupported";

// GetPictureOrientation(name), optional: how the picture GetPicture gives for the file
// is to be turned to stand upright, as an Exif orientation (1, as it is, to 8). The
// program turns it, unless the user chose to see pictures as stored.
using GetPictureOrientationFunction = std::int32_t (*)(const char* name);

inline constexpr const char* kGetPictureOrientationSymbol = "GetPictureOrientation";
inline constexpr std::size_t kHeadBytes = 2048;

// The largest picture the program and its plug-ins decode: above the largest camera
// pictures (about 102 megapixels), well below what a crafted file could ask memory for.
inline constexpr std::int64_t kMaxPicturePixels = 150'000'000;

// What transparent parts of a picture are shown over: a neutral grey.
inline constexpr std::uint8_t kTransparencyBackground = 0x80;

} // namespace vorn::spi
