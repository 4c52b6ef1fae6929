// The camera RAW plug-in: shows the largest preview the camera embedded in the file,
// as fast as a JPEG, through LibRaw; only a file without a usable preview is decoded
// from its sensor data, at half size. Pictures come as stored; GetPictureOrientation
// says how the camera was held.

#include "common/Bitmap32.h"
#include "common/PluginInfo.h"

#include <algorithm>
#include <libraw/libraw.h>
#include <memory>
#include <new>
#include <turbojpeg.h>

using namespace vorn::spi;

namespace {

// LibRaw's own reports of damaged files go to standard error unless it is told to
// keep quiet (the constant's name is misspelt in LibRaw 0.20).
constexpr unsigned kQuiet = LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK;

// LibRaw, with a look at the TIFF directories it read from the file, which its
// interface keeps to itself.
class Raw final : public LibRaw {
public:
    Raw()
        : LibRaw(kQuiet)
    {
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    ~Raw() override
    {
        if (image != nullptr)
            dcraw_clear_mem(image);
    }

    // Whether every strip the file's directories name lies within the file, and their
    // lengths added up too. LibRaw 0.20 reads an uncompressed preview's strips into a
    // buffer as long as their lengths' sum in 32 bits, and copies each strip in whole:
    // lengths that wrap that sum, or that are negative, run past the buffer.
    bool StripsWithinFile()
    {
        const libraw_internal_data_t* internal = get_internal_data_pointer();
        if (internal->internal_data.input == nullptr)
            return false;
        const INT64 fileSize = internal->internal_data.input->size();
        const unsigned directories
            = std::min<unsigned>(internal->identify_data.tiff_nifds, LIBRAW_IFD_MAXCOUNT);
        for (unsigned i = 0; i < directories; ++i) {
            const tiff_ifd_t& d = tiff_ifd[i];
            INT64 total = 0;
            for (int s = 0; d.strip_byte_counts != nullptr && s < d.strip_byte_counts_count; ++s) {
                if (d.strip_byte_counts[s] < 0)
                    return false;
                total += d.strip_byte_counts[s];
            }
            for (int s = 0; d.strip_offsets != nullptr && s < d.strip_offsets_count; ++s)
                if (d.strip_offsets[s] < 0 || d.strip_offsets[s] > fileSize)
                    return false;
            if (total > fileSize)
                return false;
        }
        return true;
    }

    // Whether LibRaw can read the file's preview within its own buffers. LibRaw 0.20
    // reads a preview stored plane by plane as its whole length once for every plane,
    // into a buffer that holds the whole length once.
    bool PreviewReadable() const
    {
#if LIBRAW_VERSION < LIBRAW_MAKE_VERSION(0, 21, 0)
        const libraw_thumbnail_t& preview = imgdata.thumbnail;
        if (write_thumb == &Raw::layer_thumb
            && std::int64_t(preview.tlength) > std::int64_t(preview.twidth) * preview.theight)
            return false;
#endif
        return true;
    }

    libraw_processed_image_t* image = nullptr;
};

// A LibRaw of its own for each call: the object is large (most of a megabyte), and
// allocating it can fail.
std::unique_ptr<Raw> OpenRaw(const char* path)
{
    std::unique_ptr<Raw> raw(new (std::nothrow) Raw);
    if (raw == nullptr || path == nullptr || raw->open_file(path) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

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
    const std::unique_ptr<Raw> raw = OpenRaw(path);
    if (raw == nullptr)
        return SpiUnknownFormat;
    // A file whose directories point outside it is damaged, and LibRaw is not asked to
    // read anything more of it.
    if (!raw->StripsWithinFile())
        return SpiBrokenData;
    int error = 0;
    // The preview first: the camera's own rendering, at JPEG speed.
    if (raw->PreviewReadable() && raw->unpack_thumb() == LIBRAW_SUCCESS) {
        raw->image = raw->dcraw_make_mem_thumb(&error);
        if (raw->image != nullptr) {
            const std::int32_t result = raw->image->type == LIBRAW_IMAGE_JPEG
                ? FromJpeg(*raw->image, bitmap)
                : FromRgb(*raw->image, bitmap);
            if (result == SpiSuccess || result == SpiOutOfMemory)
                return result;
            LibRaw::dcraw_clear_mem(raw->image);
            raw->image = nullptr;
        }
    }
    // No usable preview: the sensor's data at half size, left as the sensor lay.
    const std::int64_t pixels = std::int64_t(raw->imgdata.sizes.width) * raw->imgdata.sizes.height;
    if (pixels <= 0)
        return SpiBrokenData;
    if (pixels / 4 > kPluginMaxPixels)
        return SpiOutOfMemory;
    Progress progress { callback, data };
    raw->set_progress_handler(OnProgress, &progress);
    raw->imgdata.params.half_size = 1;
    raw->imgdata.params.user_flip = 0;
    raw->imgdata.params.output_bps = 8;
    if (raw->unpack() != LIBRAW_SUCCESS)
        return HostCalledOff(callback, 0, 1, data) ? SpiAborted : SpiBrokenData;
    if (const int processed = raw->dcraw_process(); processed != LIBRAW_SUCCESS)
        return processed == LIBRAW_CANCELLED_BY_CALLBACK ? SpiAborted : SpiBrokenData;
    raw->image = raw->dcraw_make_mem_image(&error);
    if (raw->image == nullptr || raw->image->type != LIBRAW_IMAGE_BITMAP)
        return SpiBrokenData;
    return FromRgb(*raw->image, bitmap);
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
    const std::unique_ptr<Raw> raw = OpenRaw(input);
    if (raw == nullptr)
        return 1;
    // LibRaw's turns (3: half a turn, 5: a quarter anticlockwise, 6: clockwise) in
    // Exif's numbers.
    switch (raw->imgdata.sizes.flip) {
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
