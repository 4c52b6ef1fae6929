#include "TestPictures.h"

#include "decode/ImagePluginAbi.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <png.h>
#include <turbojpeg.h>
#include <vector>

namespace vorn::test {

namespace {

// A sample of `depth` bits that varies with position and channel.
unsigned Sample(int x, int y, int channel, int depth)
{
    // The unsigned multiplication wraps and scatters neighbouring positions; the shift drops the
    // low bits, which mix least, and the mask keeps the result within 0 to 2^depth - 1. At (0, 0)
    // channel 0 the result is 0.
    const unsigned v = unsigned(x * 37 + y * 91 + channel * 53 + x * y * 7) * 2654435761u;
    return (v >> 7) & ((1u << depth) - 1);
}

void Put(std::vector<png_byte>& row, int index, unsigned value, int depth)
{
    // PNG stores 16-bit samples with the high byte first.
    if (depth == 16) {
        row[std::size_t(index) * 2] = png_byte(value >> 8);
        row[std::size_t(index) * 2 + 1] = png_byte(value);
    } else if (depth == 8) {
        row[std::size_t(index)] = png_byte(value);
    } else {
        // Samples below 8 bits fill a byte from its high end: at depth 2, index 5 goes to byte 1
        // with a shift of (4 - 1 - 1) * 2 = 4. The value is ORed in, so the row must start zeroed
        // and each index be written once.
        const int perByte = 8 / depth;
        const int shift = (perByte - 1 - index % perByte) * depth;
        row[std::size_t(index / perByte)] |= png_byte(value << shift);
    }
}

// Writes a PNG file with libpng; `write` gives the header and the rows. A libpng error
// inside `write` jumps back here, which fails the whole file.
template <typename Write> bool WritePngFile(const QString& path, Write&& write)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping here, where setjmp then returns nonzero; it must be set
    // before the first call that may fail while writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    write(png, info);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at this close, so its result decides success too.
    return std::fclose(file) == 0;
}

} // namespace

bool WriteTestPng(const QString& path, const PngRecipe& r)
{
    return WritePngFile(path, [&r](png_structp png, png_infop info) {
        png_set_IHDR(png, info, png_uint_32(r.width), png_uint_32(r.height), r.bitDepth,
            r.colorType, r.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

        const int maximum = (1 << r.bitDepth) - 1;
        if (r.colorType == PNG_COLOR_TYPE_PALETTE) {
            // One entry for each value the bit depth can hold, so an index from Sample always has
            // a colour.
            std::vector<png_color> palette(std::size_t(maximum) + 1);
            std::vector<png_byte> alpha(palette.size());
            for (std::size_t i = 0; i < palette.size(); ++i) {
                palette[i]
                    = { png_byte(i * 97 + 13), png_byte(i * 41 + 200), png_byte(255 - i * 23) };
                // Alpha climbs evenly over the palette: at depth 2 the four entries get 0, 85, 170
                // and 255.
                alpha[i] = png_byte(i * 255 / std::max<std::size_t>(1, palette.size() - 1));
            }
            png_set_PLTE(png, info, palette.data(), int(palette.size()));
            if (r.transparency)
                png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
        } else if (r.transparency) {
            // The key is the colour Sample gives at (0, 0), so at least the top left pixel matches
            // it and is transparent. Grey pictures use `gray`, RGB ones the other three.
            png_color_16 key {};
            key.gray = png_uint_16(Sample(0, 0, 0, r.bitDepth));
            key.red = png_uint_16(Sample(0, 0, 0, r.bitDepth));
            key.green = png_uint_16(Sample(0, 0, 1, r.bitDepth));
            key.blue = png_uint_16(Sample(0, 0, 2, r.bitDepth));
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
        png_write_info(png, info);

        // Both figures follow from the header: a palette picture has one channel, and 19 pixels of
        // 1 bit take 3 bytes.
        const int channels = png_get_channels(png, info);
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        // The whole picture stays in memory because Adam7 goes over the rows in several passes.
        // The outer vector is never resized, so the row pointers collected below remain valid; the
        // zero fill is what Put relies on.
        std::vector<std::vector<png_byte>> rows(
            std::size_t(r.height), std::vector<png_byte>(rowBytes));
        std::vector<png_bytep> pointers;
        for (int y = 0; y < r.height; ++y) {
            auto& row = rows[std::size_t(y)];
            for (int x = 0; x < r.width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    unsigned value = Sample(x, y, c, r.bitDepth);
                    // Only grey with alpha and RGBA have this bit set, and their alpha is the last
                    // channel.
                    const bool alphaChannel
                        = (r.colorType & PNG_COLOR_MASK_ALPHA) && c == channels - 1;
                    if (alphaChannel && x == 0)
                        value = 0; // fully transparent
                    if (alphaChannel && x == 1)
                        value = unsigned(maximum); // opaque
                    // The index counts samples, not bytes; Put turns it into a byte position.
                    Put(row, x * channels + c, value, r.bitDepth);
                }
            }
            pointers.push_back(row.data());
        }
        png_write_image(png, pointers.data());
    });
}

QByteArray RedPixelGif()
{
    // Spelled out in bytes, since Qt reads GIF but has no encoder for it that Encode could use.
    return QByteArray::fromHex("474946383961" // GIF89a
                               "01000100" // 1 x 1
                               "800000" // a global table of two colours
                               "ff0000000000" // red, black
                               "2c000000000100010000" // the image at (0, 0), 1 x 1
                               "0202440100" // LZW: clear, index 0, end
                               "3b");
}

bool WriteBlankPng(const QString& path, int width, int height)
{
    return WritePngFile(path, [&](png_structp png, png_infop info) {
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_GRAY,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // A single zeroed row serves for every line, so memory use depends on the width alone:
        // 10000 pixels need 1250 bytes, whatever the height.
        std::vector<png_byte> row(png_get_rowbytes(png, info), 0);
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
    });
}

QByteArray CmykJpeg(int width, int height, const std::array<unsigned char, 4>& ink)
{
    // Four bytes per pixel with no padding, which the pitch of 0 below tells TurboJPEG.
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), ink.begin(), ink.end());
    tjhandle handle = tjInitCompress();
    // Starting from null lets TurboJPEG allocate the output; the bytes are copied into the
    // QByteArray before tjFree releases them. If compression fails, the result stays empty.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    QByteArray jpeg;
    if (tjCompress2(
            handle, pixels.data(), width, 0, height, TJPF_CMYK, &out, &size, TJSAMP_444, 95, 0)
        == 0)
        jpeg = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

QByteArray Encode(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The writer finds no file name to go by, so `format` alone selects the encoder.
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Red grows to the right and green downwards, each from 0 to 255, while blue switches
        // between 0 and 200 in 8 x 8 squares. The lower bound of 1 avoids dividing by zero when a
        // side is one pixel long.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1),
                    ((x / 8 + y / 8) % 2) * 200));
    }
    return image;
}

QImage FlattenedLikeTheProgram(const QImage& image)
{
    // Mixing multiplies by alpha itself, so premultiplied colours must be undone first or alpha
    // would count twice.
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    const unsigned grey = spi::kTransparencyBackground;
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const unsigned a = unsigned(qAlpha(in[x]));
            // Adding 127 rounds to the nearest value instead of down. Alpha 255 gives the colour
            // back unchanged and alpha 0 gives exactly the grey.
            const auto mix
                = [&](unsigned c) { return int((c * a + grey * (255 - a) + 127) / 255); };
            out[x] = qRgb(mix(unsigned(qRed(in[x]))), mix(unsigned(qGreen(in[x]))),
                mix(unsigned(qBlue(in[x]))));
        }
    }
    return flat;
}

int LargestChannelDifference(const QImage& a, const QImage& b)
{
    // Channels differ by at most 255, so 256 exceeds any tolerance a test could sensibly allow.
    // Alpha is not compared.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)),
                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
        }
    }
    return largest;
}

namespace {

void Put16(QByteArray& to, int value)
{
    to += char((value >> 8) & 0xFF);
    to += char(value & 0xFF);
}

void Put32(QByteArray& to, quint32 value)
{
    Put16(to, int(value >> 16));
    Put16(to, int(value & 0xFFFF));
}

} // namespace

QByteArray WithExifThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail, int orientation)
{
    QByteArray tiff("MM\0\x2a", 4);
    Put32(tiff, 8);
    // IFD0: the orientation, then the offset of IFD1.
    Put16(tiff, 1);
    Put16(tiff, 0x0112), Put16(tiff, 3), Put32(tiff, 1), Put16(tiff, orientation), Put16(tiff, 0);
    const quint32 ifd1 = 8 + 2 + 12 + 4;
    Put32(tiff, ifd1);
    // IFD1: where the thumbnail is and how long.
    Put16(tiff, 2);
    const quint32 data = ifd1 + 2 + 2 * 12 + 4;
    Put16(tiff, 0x0201), Put16(tiff, 4), Put32(tiff, 1), Put32(tiff, data);
    Put16(tiff, 0x0202), Put16(tiff, 4), Put32(tiff, 1), Put32(tiff, quint32(thumbnail.size()));
    Put32(tiff, 0);
    tiff += thumbnail;
    QByteArray segment("\xFF\xE1", 2);
    Put16(segment, int(2 + 6 + tiff.size()));
    segment += QByteArray("Exif\0\0", 6) + tiff;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace vorn::test
