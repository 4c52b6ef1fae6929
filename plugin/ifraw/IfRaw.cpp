// The camera RAW plug-in: shows the largest preview the camera embedded in the file,
// as fast as a JPEG, through LibRaw; only a file without a usable preview is decoded
// from its sensor data, at half size. Pictures come as stored; GetPictureOrientation
// says how the camera was held.

#include "common/Bitmap32.h"
#include "common/PluginInfo.h"

#include <libraw/libraw.h>
#include <mutex>
#include <string>
#include <turbojpeg.h>

using namespace vorn::spi;

namespace {

// LibRaw's own reports of damaged files go to standard error unless it is told to
// keep quiet (the constant's name is misspelt in LibRaw 0.20).
constexpr unsigned kQuiet = LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK;

struct Raw {
    libraw_data_t* data = libraw_init(kQuiet);
    libraw_processed_image_t* image = nullptr;
    ~Raw()
    {
        if (image != nullptr)
            libraw_dcraw_clear_mem(image);
        if (data != nullptr)
            libraw_close(data);
    }
};

// LibRaw's progress calls, forwarded to the host's callback.
struct Progress {
    SpiProgressCallback callback;
    std::int32_t data;
};

int OnProgress(void* context, LibRaw_progress /*stage*/, int done, int total)
{
    const auto* progress = static_cast<const Progress*>(context);
    return HostCalledOff(progress->callback, done, total, progress->data) ? 1 : 0;
}

std::int32_t FromJpeg(const libraw_processed_image_t& preview, Bitmap32& bitmap)
{
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr)
        return SpiOutOfMemory;
    int width = 0, height = 0, subsampling = 0, colours = 0;
    auto* bytes = const_cast<unsigned char*>(preview.data);
    std::int32_t result = SpiBrokenData;
    if (tjDecompressHeader3(
            decoder, bytes, preview.data_size, &width, &height, &subsampling, &colours)
        == 0) {
        result = bitmap.Allocate(width, height);
        if (result == SpiSuccess
            && tjDecompress2(decoder, bytes, preview.data_size, bitmap.Pixels(), width,
                   int(bitmap.Stride()), height, TJPF_BGRX, 0)
                != 0)
            result = SpiBrokenData;
    }
    tjDestroy(decoder);
    return result;
}

std::int32_t FromRgb(const libraw_processed_image_t& image, Bitmap32& bitmap)
{
    if (image.colors != 3 && image.colors != 1)
        return SpiBrokenData;
    const std::size_t sample = image.bits == 16 ? 2 : 1;
    const std::size_t rowBytes = std::size_t(image.width) * image.colors * sample;
    if (image.data_size < rowBytes * image.height)
        return SpiBrokenData;
    if (const std::int32_t made = bitmap.Allocate(image.width, image.height); made != SpiSuccess)
        return made;
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* from = image.data + std::size_t(y) * rowBytes;
        std::uint8_t* to = bitmap.Row(y);
        for (int x = 0; x < image.width; ++x, to += 4) {
            // The high byte of a 16-bit sample, which LibRaw stores in the machine's order.
            auto at = [&](int c) {
                const unsigned char* s = from + (std::size_t(x) * image.colors + c) * sample;
                return sample == 2 ? std::uint8_t((s[0] | (s[1] << 8)) >> 8) : s[0];
            };
            const std::uint8_t red = at(0);
            to[0] = image.colors == 3 ? at(2) : red;
            to[1] = image.colors == 3 ? at(1) : red;
            to[2] = red;
            to[3] = 0xFF;
        }
    }
    return SpiSuccess;
}

std::int32_t Decode(const char* path, std::int32_t /*offset*/, Bitmap32& bitmap,
    SpiProgressCallback callback, std::int32_t data)
{
    Raw raw;
    if (raw.data == nullptr)
        return SpiOutOfMemory;
    if (libraw_open_file(raw.data, path) != LIBRAW_SUCCESS)
        return SpiUnknownFormat;
    int error = 0;
    // The preview first: the camera's own rendering, at JPEG speed.
    if (libraw_unpack_thumb(raw.data) == LIBRAW_SUCCESS) {
        raw.image = libraw_dcraw_make_mem_thumb(raw.data, &error);
        if (raw.image != nullptr) {
            const std::int32_t result = raw.image->type == LIBRAW_IMAGE_JPEG
                ? FromJpeg(*raw.image, bitmap)
                : FromRgb(*raw.image, bitmap);
            if (result == SpiSuccess || result == SpiOutOfMemory)
                return result;
            libraw_dcraw_clear_mem(raw.image);
            raw.image = nullptr;
        }
    }
    // No usable preview: the sensor's data at half size, left as the sensor lay.
    const std::int64_t pixels = std::int64_t(raw.data->sizes.width) * raw.data->sizes.height;
    if (pixels <= 0)
        return SpiBrokenData;
    if (pixels / 4 > kMaxPicturePixels)
        return SpiOutOfMemory;
    Progress progress { callback, data };
    libraw_set_progress_handler(raw.data, OnProgress, &progress);
    raw.data->params.half_size = 1;
    raw.data->params.user_flip = 0;
    raw.data->params.output_bps = 8;
    if (libraw_unpack(raw.data) != LIBRAW_SUCCESS)
        return HostCalledOff(callback, 0, 1, data) ? SpiAborted : SpiBrokenData;
    if (const int processed = libraw_dcraw_process(raw.data); processed != LIBRAW_SUCCESS)
        return processed == LIBRAW_CANCELLED_BY_CALLBACK ? SpiAborted : SpiBrokenData;
    raw.image = libraw_dcraw_make_mem_image(raw.data, &error);
    if (raw.image == nullptr || raw.image->type != LIBRAW_IMAGE_BITMAP)
        return SpiBrokenData;
    return FromRgb(*raw.image, bitmap);
}

} // namespace

VORN_PLUGIN_EXPORT std::int32_t GetPluginInfo(
    std::int32_t number, char* buffer, std::int32_t length)
{
    return AnswerPluginInfo(number, buffer, length, "Camera RAW (LibRaw)",
        { "*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;*.dng;*.pef;*.srw", "Camera RAW" });
}

// A RAW file is known by its name: most are TIFF inside, and LibRaw finds out the rest
// when it opens the file.
VORN_PLUGIN_EXPORT std::int32_t IsSupported(const char* /*name*/, const void* head)
{
    return head != nullptr ? 1 : 0;
}

VORN_PLUGIN_EXPORT std::int32_t GetPictureOrientation(const char* input)
{
    Raw raw;
    if (raw.data == nullptr || input == nullptr
        || libraw_open_file(raw.data, input) != LIBRAW_SUCCESS)
        return 1;
    // LibRaw's turns (3: half a turn, 5: a quarter anticlockwise, 6: clockwise) in
    // Exif's numbers.
    switch (raw.data->sizes.flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
    }
}

VORN_PLUGIN_EXPORT std::int32_t GetPicture(const char* input, std::int32_t offset,
    std::uint32_t flags, LocalHandle* info, LocalHandle* pixels, SpiProgressCallback progress,
    std::int32_t data)
{
    // The library reads a file from its start: no offsets.
    return GetPictureOfFile(Decode, false, input, offset, flags, info, pixels, progress, data);
}
