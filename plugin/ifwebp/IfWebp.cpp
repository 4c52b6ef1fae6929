// The WebP image plug-in: lossy, lossless and with alpha through libwebp; of an
// animation, the first frame as it is shown. Transparent parts are laid over the grey
// that stands for transparency. A file it cannot read gets an error result.

#include "common/Bitmap32.h"
#include "common/PluginInfo.h"

#include <cstdio>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

using namespace vorn::spi;

namespace {

// A WebP file is a RIFF container of kind "WEBP".
bool IsWebp(const std::uint8_t* head, std::size_t size)
{
    return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
}

// The whole file: WebP decodes from memory. Larger than any picture the program would
// show is refused unread.
std::int32_t ReadFile(const char* path, long offset, std::vector<std::uint8_t>& bytes)
{
    constexpr long kMaxFileBytes = 1L << 30;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return SpiFileReadError;
    std::int32_t result = SpiSuccess;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file) - offset;
    if (size <= 0 || size > kMaxFileBytes || std::fseek(file, offset, SEEK_SET) != 0)
        result = size > kMaxFileBytes ? SpiOutOfMemory : SpiFileReadError;
    if (result == SpiSuccess) {
        bytes.resize(std::size_t(size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            result = SpiFileReadError;
    }
    std::fclose(file);
    return result;
}

// A still picture, decoded a piece at a time so that the host can call it off.
std::int32_t DecodeStill(const std::vector<std::uint8_t>& bytes, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data)
{
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        return SpiInternalError;
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap.Pixels();
    config.output.u.RGBA.stride = int(bitmap.Stride());
    config.output.u.RGBA.size = bitmap.Stride() * std::size_t(bitmap.Height());
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    if (decoder == nullptr)
        return SpiOutOfMemory;
    constexpr std::size_t kPiece = 512 * 1024;
    std::int32_t result = SpiBrokenData;
    for (std::size_t at = 0; at < bytes.size();) {
        if (HostCalledOff(progress, std::int64_t(at), std::int64_t(bytes.size()), data)) {
            result = SpiAborted;
            break;
        }
        // The whole file is in memory: each update shows the decoder more of it, and
        // nothing is copied.
        at += std::min(kPiece, bytes.size() - at);
        const VP8StatusCode status = WebPIUpdate(decoder, bytes.data(), at);
        if (status == VP8_STATUS_OK) {
            result = SpiSuccess;
            break;
        }
        if (status != VP8_STATUS_SUSPENDED)
            break;
    }
    WebPIDelete(decoder);
    WebPFreeDecBuffer(&config.output);
    return result;
}

// The first frame of an animation, composed on its canvas as a viewer shows it.
std::int32_t DecodeFirstFrame(const std::vector<std::uint8_t>& bytes, Bitmap32& bitmap)
{
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0)
        return SpiInternalError;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData whole { bytes.data(), bytes.size() };
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&whole, &options);
    if (decoder == nullptr)
        return SpiBrokenData;
    std::int32_t result = SpiBrokenData;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder, &frame, &timestamp) != 0 && frame != nullptr) {
        std::memcpy(bitmap.Pixels(), frame, bitmap.Stride() * std::size_t(bitmap.Height()));
        result = SpiSuccess;
    }
    WebPAnimDecoderDelete(decoder);
    return result;
}

std::int32_t Decode(const char* input, std::int32_t offset, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data)
{
    std::vector<std::uint8_t> bytes;
    if (const std::int32_t read = ReadFile(input, offset, bytes); read != SpiSuccess)
        return read;
    if (!IsWebp(bytes.data(), bytes.size()))
        return SpiUnknownFormat;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return SpiBrokenData;
    if (const std::int32_t made = bitmap.Allocate(features.width, features.height);
        made != SpiSuccess)
        return made;
    const std::int32_t result = features.has_animation != 0
        ? DecodeFirstFrame(bytes, bitmap)
        : DecodeStill(bytes, bitmap, progress, data);
    if (result != SpiSuccess)
        return result;
    // Even a picture whose header says it has no alpha can come with some: a lossless
    // one's alpha is only a hint, and libwebp hands over the pixels as stored.
    bitmap.CompositeOverBackground();
    return SpiSuccess;
}

} // namespace

VORN_PLUGIN_EXPORT std::int32_t GetPluginInfo(
    std::int32_t number, char* buffer, std::int32_t length)
{
    return AnswerPluginInfo(number, buffer, length, "WebP (libwebp)", { "*.webp", "WebP" });
}

VORN_PLUGIN_EXPORT std::int32_t IsSupported(const char* /*name*/, const void* head)
{
    return head != nullptr && IsWebp(static_cast<const std::uint8_t*>(head), kHeadBytes) ? 1 : 0;
}

VORN_PLUGIN_EXPORT std::int32_t GetPicture(const char* input, std::int32_t offset,
    std::uint32_t flags, LocalHandle* info, LocalHandle* pixels, SpiProgressCallback progress,
    std::int32_t data)
{
    return GetPictureOfFile(Decode, true, input, offset, flags, info, pixels, progress, data);
}
