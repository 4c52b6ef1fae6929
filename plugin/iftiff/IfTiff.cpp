// The TIFF image plug-in: the first page of a TIFF through libtiff's RGBA reader, which
// takes 8 and 16 bits, RGB, grey, palette and CMYK and any compression libtiff knows.
// The picture comes as stored; GetPictureOrientation gives the file's orientation tag,
// which the program applies. Transparent parts are laid over the grey that stands for
// transparency.

#include "common/Bitmap32.h"
#include "common/PluginInfo.h"

#include <tiffio.h>
#include <vector>

using namespace vorn::spi;

namespace {

constexpr std::uint32_t kRowsPerBand = 64;

bool IsTiff(const std::uint8_t* head)
{
    return std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0
        || std::memcmp(head, "II+\0", 4) == 0 || std::memcmp(head, "MM\0+", 4) == 0;
}

// libtiff speaks its warnings and errors to standard error unless told otherwise.
void Quiet(const char*, const char*, va_list) { }

struct File {
    TIFF* tiff = nullptr;
    ~File()
    {
        if (tiff != nullptr)
            TIFFClose(tiff);
    }
};

// The file is read, never mapped, as the program's own decoders read theirs: a map would
// end the decoding process (SIGBUS) when another program cut the file short meanwhile.
TIFF* OpenQuietly(const char* path)
{
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
    return TIFFOpen(path, "rm");
}

struct Reader {
    TIFFRGBAImage image {};
    bool begun = false;
    ~Reader()
    {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

std::int32_t Decode(const char* path, std::int32_t /*offset*/, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data)
{
    File file;
    file.tiff = OpenQuietly(path);
    if (file.tiff == nullptr)
        return SpiFileReadError;
    char why[1024] = {};
    if (TIFFRGBAImageOK(file.tiff, why) == 0)
        return SpiUnknownFormat;
    Reader reader;
    if (TIFFRGBAImageBegin(&reader.image, file.tiff, 0, why) == 0)
        return SpiBrokenData;
    reader.begun = true;
    // Asking for the file's own orientation leaves the rows as stored.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(file.tiff, TIFFTAG_ORIENTATION, &orientation);
    reader.image.req_orientation = orientation;
    const std::uint32_t width = reader.image.width;
    const std::uint32_t height = reader.image.height;
    if (const std::int32_t made = bitmap.Allocate(width, height); made != SpiSuccess)
        return made;

    std::vector<std::uint32_t> band(std::size_t(width) * kRowsPerBand);
    for (std::uint32_t top = 0; top < height; top += kRowsPerBand) {
        if (HostCalledOff(progress, top, height, data))
            return SpiAborted;
        const std::uint32_t rows = std::min(kRowsPerBand, height - top);
        reader.image.row_offset = int(top);
        reader.image.col_offset = 0;
        if (TIFFRGBAImageGet(&reader.image, band.data(), width, rows) == 0)
            return SpiBrokenData;
        for (std::uint32_t y = 0; y < rows; ++y) {
            const std::uint32_t* from = band.data() + std::size_t(y) * width;
            std::uint8_t* to = bitmap.Row(top + y);
            for (std::uint32_t x = 0; x < width; ++x, to += 4) {
                const std::uint32_t p = from[x];
                to[0] = std::uint8_t(TIFFGetB(p));
                to[1] = std::uint8_t(TIFFGetG(p));
                to[2] = std::uint8_t(TIFFGetR(p));
                to[3] = std::uint8_t(TIFFGetA(p));
            }
        }
    }
    bitmap.CompositeOverBackground();
    return SpiSuccess;
}

} // namespace

VORN_PLUGIN_EXPORT std::int32_t GetPluginInfo(
    std::int32_t number, char* buffer, std::int32_t length)
{
    return AnswerPluginInfo(number, buffer, length, "TIFF (libtiff)", { "*.tif;*.tiff", "TIFF" });
}

VORN_PLUGIN_EXPORT std::int32_t IsSupported(const char* /*name*/, const void* head)
{
    return head != nullptr && IsTiff(static_cast<const std::uint8_t*>(head)) ? 1 : 0;
}

VORN_PLUGIN_EXPORT std::int32_t GetPictureOrientation(const char* input)
{
    File file;
    file.tiff = input != nullptr ? OpenQuietly(input) : nullptr;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (file.tiff != nullptr)
        TIFFGetFieldDefaulted(file.tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

VORN_PLUGIN_EXPORT std::int32_t GetPicture(const char* input, std::int32_t offset,
    std::uint32_t flags, LocalHandle* info, LocalHandle* pixels, SpiProgressCallback progress,
    std::int32_t data)
{
    // The library reads a file from its start: no offsets.
    return GetPictureOfFile(Decode, false, input, offset, flags, info, pixels, progress, data);
}
