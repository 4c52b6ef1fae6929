// The PNG image plug-in: decodes any valid PNG (every colour type and bit depth,
// palettes, interlacing, 16-bit channels) with libpng into a 32-bit top-down bitmap.
// Transparent pixels are composited over a neutral grey, so what a transparent area
// hides never shows. A file it cannot read gets an error result, never a crash.

#include "common/PictureLimit.h"
#include "common/PluginInfo.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>

using namespace vorn::spi;

namespace {

constexpr std::int32_t kRowsBetweenProgress = 32;

// Everything that must be released however decoding ends, kept outside the frame
// that setjmp returns to.
struct Decoding {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    LocalHandle infoBlock = nullptr;
    LocalHandle pixelBlock = nullptr;
    png_bytepp rows = nullptr;

    void Release(bool keepBlocks)
    {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        if (file != nullptr)
            std::fclose(file);
        std::free(rows);
        if (!keepBlocks) {
            LocalBlockFree(infoBlock);
            LocalBlockFree(pixelBlock);
        }
        file = nullptr;
        rows = nullptr;
    }
};

void OnError(png_structp png, png_const_charp /*message*/)
{
    png_longjmp(png, 1);
}

void OnWarning(png_structp /*png*/, png_const_charp /*message*/) { }

// Lays the picture over the grey background, in place, and clears the unused byte.
void CompositeOverBackground(std::uint8_t* pixels, std::size_t count)
{
    constexpr unsigned background = kTransparencyBackground;
    for (std::size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned alpha = pixels[3];
        if (alpha != 255) {
            for (int c = 0; c < 3; ++c)
                pixels[c] = static_cast<std::uint8_t>(
                    (pixels[c] * alpha + background * (255 - alpha) + 127) / 255);
        }
        pixels[3] = 0xFF; // lets the program keep the pixels as they are
    }
}

// Decodes into `d`; returns the result code. Every object that outlives a longjmp
// lives in `d`, and nothing here has a destructor.
// Row by row, so the host can call the decode off between rows (its progress callback
// returns non-zero) when it no longer wants the picture. False when it did.
bool ReadRows(png_structp png, png_bytepp rows, png_uint_32 height, int passes,
    SpiProgressCallback progress, std::int32_t progressData)
{
    const auto total = static_cast<std::int32_t>(height * static_cast<png_uint_32>(passes));
    std::int32_t done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y, ++done) {
            if (progress != nullptr && done % kRowsBetweenProgress == 0
                && progress(done, total, progressData) != 0)
                return false;
            png_read_row(png, rows[y], nullptr);
        }
    }
    return true;
}

std::int32_t Decode(Decoding& d, const char* path, long offset, SpiProgressCallback progress,
    std::int32_t progressData)
{
    d.file = std::fopen(path, "rb");
    if (d.file == nullptr)
        return SpiFileReadError;
    if (offset != 0 && std::fseek(d.file, offset, SEEK_SET) != 0)
        return SpiFileReadError;

    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, d.file) != sizeof signature
        || png_sig_cmp(signature, 0, sizeof signature) != 0)
        return SpiUnknownFormat;

    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (d.png == nullptr)
        return SpiOutOfMemory;
    d.info = png_create_info_struct(d.png);
    if (d.info == nullptr)
        return SpiOutOfMemory;
    if (setjmp(png_jmpbuf(d.png)) != 0)
        return SpiBrokenData;

    png_init_io(d.png, d.file);
    png_set_sig_bytes(d.png, sizeof signature);
    // A crafted header must not make the decoder ask for absurd amounts of memory.
    png_set_user_limits(d.png, 1'000'000, 1'000'000);
    png_set_chunk_malloc_max(d.png, 64u << 20);
    png_read_info(d.png, d.info);

    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    if (width == 0 || height == 0 || static_cast<std::int64_t>(width) * height > kPluginMaxPixels)
        return SpiOutOfMemory;

    // Every colour type becomes 8-bit blue, green, red, alpha.
    const int colorType = png_get_color_type(d.png, d.info);
    png_set_expand(d.png); // palettes, gray below 8 bits, and tRNS to alpha
    png_set_scale_16(d.png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(d.png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(d.png, d.info, PNG_INFO_tRNS))
        png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(d.png);
    const int passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != static_cast<png_size_t>(width) * 4)
        return SpiInternalError;

    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    d.pixelBlock = LocalBlockAlloc(stride * height);
    d.infoBlock = LocalBlockAlloc(sizeof(BitmapInfoHeader));
    d.rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (d.pixelBlock == nullptr || d.infoBlock == nullptr || d.rows == nullptr)
        return SpiOutOfMemory;

    // Top row first, as the program holds pictures.
    auto* pixels = static_cast<std::uint8_t*>(LocalBlockLock(d.pixelBlock));
    for (png_uint_32 y = 0; y < height; ++y)
        d.rows[y] = pixels + y * stride;
    if (!ReadRows(d.png, d.rows, height, passes, progress, progressData))
        return SpiAborted;
    png_read_end(d.png, nullptr);
    CompositeOverBackground(pixels, static_cast<std::size_t>(width) * height);
    LocalBlockUnlock(d.pixelBlock);

    BitmapInfoHeader header {};
    header.biSize = sizeof(BitmapInfoHeader);
    header.biWidth = static_cast<std::int32_t>(width);
    header.biHeight = -static_cast<std::int32_t>(height); // top-down
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = kBiRgb;
    header.biSizeImage = static_cast<std::uint32_t>(stride * height);
    std::memcpy(LocalBlockLock(d.infoBlock), &header, sizeof header);
    LocalBlockUnlock(d.infoBlock);
    return SpiSuccess;
}

} // namespace

VORN_PLUGIN_EXPORT std::int32_t GetPluginInfo(
    std::int32_t number, char* buffer, std::int32_t length)
{
    return AnswerPluginInfo(number, buffer, length, "PNG (libpng)", { "*.png", "PNG" });
}

// A PNG is known by its signature, whatever its name says.
VORN_PLUGIN_EXPORT std::int32_t IsSupported(const char* /*name*/, const void* head)
{
    return head != nullptr && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 ? 1 : 0;
}

VORN_PLUGIN_EXPORT std::int32_t GetPicture(const char* input, std::int32_t offset,
    std::uint32_t flags, LocalHandle* info, LocalHandle* pixels, SpiProgressCallback progress,
    std::int32_t data)
{
    if (input == nullptr || info == nullptr || pixels == nullptr || offset < 0)
        return SpiInternalError;
    if ((flags & kSpiInputMask) != kSpiInputFile)
        return SpiNotImplemented;

    Decoding d;
    const std::int32_t result = Decode(d, input, offset, progress, data);
    const bool ok = result == SpiSuccess;
    if (ok) {
        *info = d.infoBlock;
        *pixels = d.pixelBlock;
    }
    d.Release(ok);
    return result;
}
