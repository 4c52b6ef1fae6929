// The HEIF image plug-in: HEIC pictures from phones, HEIF and AVIF, through libheif.
// The primary picture is decoded with the turns and mirrors its file asks for (a HEIF
// file keeps its orientation in the container, and every viewer applies it), and
// transparent parts are laid over the grey that stands for transparency.

#include "common/Bitmap32.h"
#include "common/PluginInfo.h"

#include <libheif/heif.h>

using namespace vorn::spi;

namespace {

// Everything libheif hands out, released however decoding ends.
struct Decoding {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_decoding_options* options = nullptr;
    heif_image* image = nullptr;
    ~Decoding()
    {
        heif_image_release(image);
        heif_decoding_options_free(options);
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
};

std::int32_t Decode(const char* path, std::int32_t /*offset*/, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data)
{
    Decoding d;
    d.context = heif_context_alloc();
    if (d.context == nullptr)
        return SpiOutOfMemory;
    if (heif_context_read_from_file(d.context, path, nullptr).code != heif_error_Ok)
        return SpiBrokenData;
    if (heif_context_get_primary_image_handle(d.context, &d.handle).code != heif_error_Ok)
        return SpiBrokenData;
    // Refused before any pixel memory is asked for.
    const std::int64_t width = heif_image_handle_get_width(d.handle);
    const std::int64_t height = heif_image_handle_get_height(d.handle);
    if (width <= 0 || height <= 0)
        return SpiBrokenData;
    if (width * height > kPluginMaxPixels)
        return SpiOutOfMemory;
    if (HostCalledOff(progress, 0, 1, data))
        return SpiAborted;
    d.options = heif_decoding_options_alloc();
    if (heif_decode_image(
            d.handle, &d.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, d.options)
            .code
        != heif_error_Ok)
        return SpiBrokenData;
    int stride = 0;
    const std::uint8_t* plane
        = heif_image_get_plane_readonly(d.image, heif_channel_interleaved, &stride);
    const int shownWidth = heif_image_get_width(d.image, heif_channel_interleaved);
    const int shownHeight = heif_image_get_height(d.image, heif_channel_interleaved);
    if (plane == nullptr || stride < shownWidth * 4)
        return SpiBrokenData;
    if (const std::int32_t made = bitmap.Allocate(shownWidth, shownHeight); made != SpiSuccess)
        return made;
    for (int y = 0; y < shownHeight; ++y) {
        const std::uint8_t* from = plane + std::size_t(y) * std::size_t(stride);
        std::uint8_t* to = bitmap.Row(y);
        for (int x = 0; x < shownWidth; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    bitmap.CompositeOverBackground();
    return SpiSuccess;
}

} // namespace

VORN_PLUGIN_EXPORT std::int32_t GetPluginInfo(
    std::int32_t number, char* buffer, std::int32_t length)
{
    return AnswerPluginInfo(number, buffer, length, "HEIF (libheif)",
        { "*.heic;*.heif;*.hif", "HEIF", "*.avif", "AVIF" });
}

// The file's type box says what it holds, and libheif whether it can decode that.
VORN_PLUGIN_EXPORT std::int32_t IsSupported(const char* /*name*/, const void* head)
{
    return head != nullptr
            && heif_check_filetype(static_cast<const std::uint8_t*>(head), int(kHeadBytes))
                == heif_filetype_yes_supported
        ? 1
        : 0;
}

VORN_PLUGIN_EXPORT std::int32_t GetPicture(const char* input, std::int32_t offset,
    std::uint32_t flags, LocalHandle* info, LocalHandle* pixels, SpiProgressCallback progress,
    std::int32_t data)
{
    // The library reads a file from its start: no offsets.
    return GetPictureOfFile(Decode, false, input, offset, flags, info, pixels, progress, data);
}
