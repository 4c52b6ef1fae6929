/*
 * Fills a cache folder with synthetic pictures, making only those whose file name is not there
 * yet. Each starts as 8-bit RGB rows of value noise, which a writer for its format then encodes.
 * The writers work under a temporary name and rename at the end, because later runs go by a file's
 * existence alone: an interrupted run must not leave half a picture under the final name. Make has
 * to run before MakeLarge, since it sets the folder both write to. The noise depends only on seed
 * and coordinates, so a deleted file comes back with the same scene.
 */
#include "StepCorpus.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>
#include <vector>

namespace {

// Files already in the cache are found by name alone, so a new size here does not remake them; a
// higher count only adds the missing ones.
constexpr int kJpegs = 40;
constexpr int kJpegWidth = 6000;
constexpr int kJpegHeight = 4000;
constexpr int kHeics = 6;
constexpr int kHeicWidth = 4000;
constexpr int kHeicHeight = 3000;

// A cheap hash of a lattice point, for value noise.
float Lattice(int x, int y, int seed)
{
    // Unsigned arithmetic, so the products wrap around instead of overflowing.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u
        + std::uint32_t(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits scaled to 0 to 1, both ends included.
    return float(h & 0xFFFF) / 65535.0f;
}

// Value noise: blends the hashes of the four lattice points around (x, y) by distance. With a cell
// of 60, x = 90 lies in column 1 at fx = 0.5, halfway between points 1 and 2. Neighbouring cells
// share their edge points, so no seams show. Coordinates must not be negative, since the integer
// division rounds towards zero.
float Smooth(float x, float y, int cell, int seed)
{
    const int cx = int(x) / cell;
    const int cy = int(y) / cell;
    const float fx = (x - float(cx * cell)) / float(cell);
    const float fy = (y - float(cy * cell)) / float(cell);
    const float top = Lattice(cx, cy, seed) * (1 - fx) + Lattice(cx + 1, cy, seed) * fx;
    const float bottom = Lattice(cx, cy + 1, seed) * (1 - fx) + Lattice(cx + 1, cy + 1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

// RGB rows of a scene-like picture: large soft shapes, texture at several scales and
// sensor noise, so the encoder keeps as much detail as it does for a real photo.
std::vector<unsigned char> PhotoLike(int width, int height, int seed)
{
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            const float fx = float(x);
            const float fy = float(y);
            // The layers take seeds `seed` to `seed + 6`, so pictures whose seeds are at least 7
            // apart share no layer.
            const float broad = Smooth(fx, fy, 900, seed);
            const float middle = Smooth(fx, fy, 60, seed + 1);
            const float fine = Smooth(fx, fy, 6, seed + 2);
            const float grain = Lattice(x, y, seed + 3) - 0.5f;
            for (int c = 0; c < 3; ++c) {
                // The only layer that differs between the channels, hence the source of all
                // colour; at a weight of 0.25 it sets them at most about 64 levels apart.
                const float tint = Smooth(fx, fy, 1500, seed + 4 + c);
                float v = 255.0f
                    * (0.35f * broad + 0.25f * tint + 0.22f * middle + 0.12f * fine
                        + 0.06f * grain);
                // The weighted sum runs from -0.03 (grain at -0.5, all else 0) to 0.97, so v can
                // reach about -7.7; converting a negative float to unsigned char would be
                // undefined.
                row[x * 3 + c] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return rgb;
}

bool WriteBytes(const QString& path, const unsigned char* data, std::size_t size)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return false;
    // Closed before the rename, so that buffered bytes are written out before the file gets its
    // final name.
    file.close();
    return QFile::rename(path + QStringLiteral(".part"), path);
}

bool WriteJpeg(const QString& path, int width, int height, int seed)
{
    const std::vector<unsigned char> rgb = PhotoLike(width, height, seed);
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 TurboJPEG allocates the output itself, which is why tjFree
    // releases it below, whether or not the writing worked.
    const bool ok = tjCompress2(handle, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg,
                        &size, TJSAMP_420, 92, 0)
        == 0;
    tjDestroy(handle);
    const bool written = ok && WriteBytes(path, jpeg, size);
    tjFree(jpeg);
    return written;
}

// `deep`: 16-bit RGBA samples, stored without compression, so the file is as large as
// the picture's pixels.
bool WritePng(const QString& path, int width, int height, int seed, bool deep)
{
    const std::vector<unsigned char> rgb = PhotoLike(width, height, seed);
    const QString part = path + QStringLiteral(".part");
    std::FILE* file = std::fopen(QFile::encodeName(part).constData(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failure in any later png_ call ends in this
    // cleanup and leaves only the .part file.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Level 0 stores the deep samples as they are, and filtering them would gain nothing without
    // compression. At 12000 x 12000 that makes 8 bytes a pixel, 1,152,000,000 bytes or 1.07 GiB.
    png_set_compression_level(png, deep ? 0 : 3);
    if (deep)
        png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), deep ? 16 : 8,
        deep ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One output row, reused for each line: four samples of two bytes per pixel. It stays empty
    // for 8-bit pictures, whose rows go to libpng straight from `rgb`.
    std::vector<unsigned char> wide(deep ? std::size_t(width) * 8 : 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        if (!deep) {
            png_write_row(png, row);
            continue;
        }
        // Big-endian samples; the low byte repeats the high one, as scaling up does.
        for (int x = 0; x < width; ++x) {
            unsigned char* out = wide.data() + std::size_t(x) * 8;
            for (int c = 0; c < 3; ++c)
                out[2 * c] = out[2 * c + 1] = row[x * 3 + c];
            // Alpha at its 16-bit maximum: fully opaque.
            out[6] = out[7] = 0xFF;
        }
        png_write_row(png, wide.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return QFile::rename(part, path);
}

// Gives WritePng the signature that the table of writers in Make expects.
bool WriteRgbPng(const QString& path, int width, int height, int seed)
{
    return WritePng(path, width, height, seed, false);
}

// A HEIC made by heif-enc from a picture of the scene, as a phone would store it.
bool WriteHeic(const QString& path, int width, int height, int seed)
{
    // Removed with the source picture on return, by which time the encoder has finished or failed.
    QTemporaryDir work;
    const QString source = work.path() + QStringLiteral("/source.png");
    if (!work.isValid() || !WritePng(source, width, height, seed, false))
        return false;
    QProcess encoder;
    // The temporary name keeps the .heic ending, so the encoder still sees the name of a HEIC
    // file.
    encoder.start(QStringLiteral("heif-enc"),
        { QStringLiteral("-q"), QStringLiteral("80"), source, QStringLiteral("-o"),
            path + QStringLiteral(".part.heic") });
    // Waits up to two minutes. An encoder that does not start, runs longer, crashes or returns an
    // error makes this false, and nothing is renamed.
    return encoder.waitForFinished(120000) && encoder.exitStatus() == QProcess::NormalExit
        && encoder.exitCode() == 0 && QFile::rename(path + QStringLiteral(".part.heic"), path);
}

bool WriteGif(const QString& path, int width, int height, int seed)
{
    const std::vector<unsigned char> rgb = PhotoLike(width, height, seed);
    const QString part = path + QStringLiteral(".part");
    int error = 0;
    // `false` lets giflib overwrite a .part file left by an interrupted run.
    GifFileType* gif = EGifOpenFileName(QFile::encodeName(part).constData(), false, &error);
    if (gif == nullptr)
        return false;
    // 3 bits of red and green, 2 of blue.
    GifColorType colours[256];
    // The index is the colour itself, so no palette search is needed. A pixel (200, 100, 50) gives
    // 6, 3 and 0, index 6 * 32 + 3 * 4 + 0 = 204, and entry 204 is (218, 109, 0).
    for (int i = 0; i < 256; ++i) {
        colours[i].Red = GifByteType(((i >> 5) & 7) * 255 / 7);
        colours[i].Green = GifByteType(((i >> 2) & 7) * 255 / 7);
        colours[i].Blue = GifByteType((i & 3) * 255 / 3);
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK
        && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(std::size_t(width), 0);
    for (int y = 0; ok && y < height; ++y) {
        const unsigned char* row = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x)
            line[std::size_t(x)] = GifPixelType(
                (row[x * 3] >> 5) << 5 | (row[x * 3 + 1] >> 5) << 2 | row[x * 3 + 2] >> 6);
        ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The close comes first in the condition, so it happens even after a failed row; its own
    // failure counts too.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok && QFile::rename(part, path);
}

bool WriteBmp(const QString& path, int width, int height, int seed)
{
    const std::vector<unsigned char> rgb = PhotoLike(width, height, seed);
    // The image only refers to `rgb`, which must outlive it. The row length is given because
    // QImage otherwise expects rows padded to four bytes.
    const QImage image(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    // The format is named because the .part ending does not tell it.
    return image.save(path + QStringLiteral(".part"), "BMP")
        && QFile::rename(path + QStringLiteral(".part"), path);
}

} // namespace

std::vector<unsigned char> Scene(int width, int height, int seed)
{
    return PhotoLike(width, height, seed);
}

bool WriteScenePng(const QString& path, int width, int height, int seed)
{
    return WritePng(path, width, height, seed, false);
}

bool StepCorpus::Make(const QString& folder)
{
    Folder = QDir(folder).absolutePath() + u'/';
    QDir().mkpath(Folder);
    Jpegs.clear();
    Others.clear();
    bool ok = true;
    for (int i = 1; i <= kJpegs; ++i) {
        // Zero-padded numbers make the order by name the order by number.
        const QString name = QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QChar(u'0'));
        if (!QFile::exists(Folder + name)) {
            std::fprintf(stderr, "making %s\n", qPrintable(name));
            // The writer stands before `&& ok`, so one failure does not keep the later files from
            // being tried. Seeds 17 apart keep the scenes distinct.
            ok = WriteJpeg(Folder + name, kJpegWidth, kJpegHeight, i * 17) && ok;
        }
        Jpegs << name;
    }
    struct Other {
        const char* name;
        bool (*write)(const QString&, int, int, int);
        int width;
        int height;
    };
    const Other others[] = {
        { "other_01.png", WriteRgbPng, 4000, 3000 },
        { "other_02.png", WriteRgbPng, 4000, 3000 },
        { "other_03.png", WriteRgbPng, 4000, 3000 },
        { "other_04.png", WriteRgbPng, 4000, 3000 },
        { "other_05.gif", WriteGif, 2400, 1600 },
        { "other_06.gif", WriteGif, 2400, 1600 },
        { "other_07.bmp", WriteBmp, 4000, 3000 },
        { "other_08.bmp", WriteBmp, 4000, 3000 },
    };
    int seed = 1000;
    for (const Other& other : others) {
        const QString name = QString::fromLatin1(other.name);
        if (!QFile::exists(Folder + name)) {
            std::fprintf(stderr, "making %s\n", other.name);
            ok = other.write(Folder + name, other.width, other.height, seed) && ok;
        }
        // Advances for files that exist as well, so each seed follows from the position in the
        // table: other_03.png gets 1014 whichever others are missing.
        seed += 7;
        Others << name;
    }
    // Without heif-enc the HEIC files are left out, which does not count as a failure.
    if (!QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty()) {
        for (int i = 1; i <= kHeics; ++i) {
            const QString name = QStringLiteral("phone_%1.heic").arg(i, 2, 10, QChar(u'0'));
            if (!QFile::exists(Folder + name)) {
                std::fprintf(stderr, "making %s\n", qPrintable(name));
                ok = WriteHeic(Folder + name, kHeicWidth, kHeicHeight, 2000 + i * 13) && ok;
            }
            Heics << name;
        }
    }
    return ok;
}

// Returns a name relative to Folder. The 8-bit source rows, 432 MB, are held in memory while the
// file is written.
QString StepCorpus::MakeLarge()
{
    const QString name = QStringLiteral("large_12000x12000.png");
    if (!QFile::exists(Folder + name)) {
        std::fprintf(stderr, "making %s (1.07 GiB, once)\n", qPrintable(name));
        if (!WritePng(Folder + name, 12000, 12000, 3001, true))
            return {};
    }
    return name;
}
