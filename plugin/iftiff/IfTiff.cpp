// The TIFF image plug-in: the first page of a TIFF through libtiff's RGBA conversion,
// which takes 1 to 16 bits, RGB, grey, palette and CMYK and any compression libtiff
// knows. Each strip and tile is decoded once, however the file cuts the picture up, so
// that the time a picture takes grows with its size alone, even when it is kept in one
// strip of 12000 rows. The picture comes as stored; GetPictureOrientation gives the
// file's orientation tag, which the program applies. Transparent parts are laid over
// the grey that stands for transparency.

#include "common/Bitmap32.h"
#include "common/PluginInfo.h"

#include <bit>
#include <tiffio.h>
#include <vector>

using namespace vorn::spi;

namespace {

// The rows decoded between two questions to the host whether to go on; where libtiff's
// own reader takes whole strips, as many whole strips as make at least this many.
constexpr std::uint32_t kRowsPerBand = 64;

// Strips and tiles up to this size are decoded whole by libtiff's own reader, its
// quickest way (a whole deflate strip goes to libdeflate). A larger strip is decoded row
// by row where libtiff can do that, so that a picture kept in one huge strip needs no
// buffer of the strip's size and can be called off between rows.
constexpr std::uint64_t kWholeStripBytes = 8U << 20;

// What a decode may need beside the picture for the strip or rows libtiff decodes into:
// room for 16-bit samples with a few extra channels, and enough for small pictures whose
// tiles overhang them. A file that declares strips or tiles far larger than its picture
// is refused instead of costing gigabytes.
constexpr std::uint64_t kScratchPerPictureByte = 4;
constexpr std::uint64_t kScratchFloor = 64U << 20;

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

bool ScratchFits(std::uint64_t scratch, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t picture = std::uint64_t(width) * height * 4;
    return scratch <= std::max(picture * kScratchPerPictureByte, kScratchFloor);
}

// The buffer libtiff's own reader takes for one strip or tile, of every plane it reads.
std::uint64_t StripBytes(TIFF* tiff, const TIFFRGBAImage& image)
{
    const std::uint64_t planes
        = image.isContig != 0 ? 1 : std::min<std::uint64_t>(image.samplesperpixel, 4);
    return planes * (TIFFIsTiled(tiff) != 0 ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
}

// Whether libtiff decodes the file's strips a row at a time and keeps its place between
// rows, so that rows asked for in order decode each strip once from its start to its end:
// strips of samples kept together, colours that need no neighbouring rows (subsampled
// YCbCr comes in blocks of rows), and a compression whose decoder works row by row.
bool DecodesRowByRow(TIFF* tiff, const TIFFRGBAImage& image)
{
    if (TIFFIsTiled(tiff) != 0 || image.isContig == 0 || image.put.contig == nullptr
        || TIFFScanlineSize64(tiff) == 0)
        return false;
    switch (image.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_RGB: // JPEG's YCbCr too, which libjpeg turns into RGB
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_SEPARATED: break;
    default: return false;
    }
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_LZW:
    case COMPRESSION_JPEG:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD: return true;
    default: return false;
    }
}

// Rows for libtiff's own reader to read at once: whole strips, or whole rows of tiles,
// as many as make a band.
std::uint32_t WholeStripRows(TIFF* tiff, std::uint32_t height)
{
    std::uint32_t rows = height;
    if (TIFFIsTiled(tiff) != 0)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    rows = std::clamp<std::uint32_t>(rows, 1, height);
    return std::min(rows * std::max<std::uint32_t>(1, kRowsPerBand / rows), height);
}

// Whether libtiff's pixels come with their colour already multiplied by alpha: libtiff
// multiplies colour with unassociated alpha itself, but hands grey with alpha over as
// the file stores it.
bool Premultiplied(const TIFFRGBAImage& image)
{
    const bool grey = image.photometric == PHOTOMETRIC_MINISBLACK
        || image.photometric == PHOTOMETRIC_MINISWHITE;
    return image.alpha == EXTRASAMPLE_ASSOCALPHA
        || (image.alpha == EXTRASAMPLE_UNASSALPHA && !grey);
}

// libtiff's reader writes its pixels straight into the bitmap, which has their size.
std::uint32_t* Raster(Bitmap32& bitmap, std::uint32_t row)
{
    return reinterpret_cast<std::uint32_t*>(bitmap.Row(row));
}

// The bitmap's pixel, blue, green, red and 0xFF in memory, as one word.
constexpr std::uint32_t BitmapPixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    if constexpr (std::endian::native == std::endian::little)
        return 0xFF000000U | red << 16 | green << 8 | blue;
    else
        return blue << 24 | green << 16 | red << 8 | 0xFFU;
}

// Turns libtiff's pixels in rows [top, top + rows) into the bitmap's, laid over the grey
// that stands for transparency where the file has alpha; done a band at a time while the
// band is still in the cache.
void FinishRows(Bitmap32& bitmap, std::uint32_t top, std::uint32_t rows, const TIFFRGBAImage& image)
{
    std::uint32_t* pixels = Raster(bitmap, top);
    const std::size_t count = std::size_t(bitmap.Width()) * rows;
    if (image.alpha == 0) {
        // In groups of a fixed size, which the compiler turns into vector instructions.
        constexpr std::size_t kGroup = 8;
        const auto turn = [](std::uint32_t& pixel) {
            pixel = BitmapPixel(TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel));
        };
        std::size_t i = 0;
        for (; i + kGroup <= count; i += kGroup)
            for (std::size_t k = 0; k < kGroup; ++k)
                turn(pixels[i + k]);
        for (; i < count; ++i)
            turn(pixels[i]);
        return;
    }
    constexpr std::uint32_t background = kTransparencyBackground;
    const bool premultiplied = Premultiplied(image);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        const std::uint32_t alpha = TIFFGetA(pixel);
        const std::uint32_t under = background * (255 - alpha);
        const auto over = [&](std::uint32_t colour) {
            return premultiplied ? std::min(colour + (under + 127) / 255, 255U)
                                 : (colour * alpha + under + 127) / 255;
        };
        pixels[i]
            = BitmapPixel(over(TIFFGetR(pixel)), over(TIFFGetG(pixel)), over(TIFFGetB(pixel)));
    }
}

// Rows in order, a band at a time, each band handed to the packing routine libtiff's
// RGBA conversion chose for the file's samples, which is there to be called on rows read
// by other means than its own reader.
std::int32_t ReadRowByRow(TIFF* tiff, TIFFRGBAImage& image, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data)
{
    const std::uint32_t height = image.height;
    const auto scanline = std::size_t(TIFFScanlineSize64(tiff));
    std::vector<unsigned char> band(scanline * std::min(kRowsPerBand, height));
    for (std::uint32_t top = 0; top < height; top += kRowsPerBand) {
        if (HostCalledOff(progress, top, height, data))
            return SpiAborted;
        const std::uint32_t rows = std::min(kRowsPerBand, height - top);
        for (std::uint32_t y = 0; y < rows; ++y)
            if (TIFFReadScanline(tiff, band.data() + y * scanline, top + y, 0) < 0)
                return SpiBrokenData;
        image.put.contig(&image, Raster(bitmap, top), 0, top, image.width, rows, 0, 0, band.data());
        FinishRows(bitmap, top, rows, image);
    }
    return SpiSuccess;
}

// Bands of whole strips, or of whole rows of tiles, through libtiff's own reader, which
// decodes every strip or tile a band touches from its start: bands that start and end
// where strips do decode each strip once.
std::int32_t ReadWholeStrips(TIFF* tiff, TIFFRGBAImage& image, Bitmap32& bitmap,
    SpiProgressCallback progress, std::int32_t data)
{
    const std::uint32_t height = image.height;
    const std::uint32_t band = WholeStripRows(tiff, height);
    // Asking for the file's own orientation leaves the rows as stored.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    image.req_orientation = orientation;
    for (std::uint32_t top = 0; top < height; top += band) {
        if (HostCalledOff(progress, top, height, data))
            return SpiAborted;
        const std::uint32_t rows = std::min(band, height - top);
        image.row_offset = int(top);
        image.col_offset = 0;
        if (TIFFRGBAImageGet(&image, Raster(bitmap, top), image.width, rows) == 0)
            return SpiBrokenData;
        FinishRows(bitmap, top, rows, image);
    }
    return SpiSuccess;
}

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
    // A strip or tile that cannot be read fails the picture rather than showing as noise.
    if (TIFFRGBAImageBegin(&reader.image, file.tiff, 1, why) == 0)
        return SpiBrokenData;
    reader.begun = true;
    const std::uint32_t width = reader.image.width;
    const std::uint32_t height = reader.image.height;
    const std::uint64_t stripBytes = StripBytes(file.tiff, reader.image);
    const bool rowByRow = stripBytes > kWholeStripBytes && DecodesRowByRow(file.tiff, reader.image);
    const std::uint64_t scratch = rowByRow
        ? std::uint64_t(TIFFScanlineSize64(file.tiff)) * std::min(kRowsPerBand, height)
        : stripBytes;
    if (!ScratchFits(scratch, width, height))
        return SpiOutOfMemory;
    if (const std::int32_t made = bitmap.Allocate(width, height); made != SpiSuccess)
        return made;
    return rowByRow ? ReadRowByRow(file.tiff, reader.image, bitmap, progress, data)
                    : ReadWholeStrips(file.tiff, reader.image, bitmap, progress, data);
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
