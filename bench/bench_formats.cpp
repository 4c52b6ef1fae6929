// What the format plug-ins add to their libraries' own decoding, measured in one run:
// a 12-megapixel HEIC, a 4000 x 3000 WebP, the preview of a 24-megapixel RAW (a DNG
// whose preview is a 6000 x 4000 JPEG, as cameras embed them) and a 12000 x 12000 TIFF
// kept in one deflate strip (as scanners and some converters write them), each decoded
// the way the program does it (the plug-in, the bitmap handed over, the picture in the
// program's buffer) and by the library alone, called the shortest way it offers. The
// pictures are made once (heif-enc, cwebp, libtiff) and kept in
// ~/.cache/vorn-bench/formats-1. Each figure is the median of seven runs.
//
// bench_formats [google-benchmark options]

#include "RatioReporter.h"
#include "StepCorpus.h"
#include "decode/BackBuffer.h"
#include "decode/ImagePlugins.h"
#include "decode/PictureDecoder.h"
#include "support/TestDng.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <memory>
#include <tiffio.h>
#include <turbojpeg.h>
#include <vector>
#include <webp/decode.h>

namespace {

struct Corpus {
    QString heic;
    QString webp;
    QString raw;
    QString tiff;
    bool ready = false;
};

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    return tool.waitForFinished(600000) && tool.exitCode() == 0;
}

// A flat-coloured picture (blocks of colour over a gradient, as a chart or a scanned
// page) of kSingleStripSide pixels a side, 8-bit RGB, deflated into a single strip; made
// under another name and renamed when whole.
constexpr std::uint32_t kSingleStripSide = 12000;

bool WriteSingleStripTiff(const QString& path)
{
    std::fprintf(stderr, "making the single-strip 12000 x 12000 TIFF (once)...\n");
    const QString part = path + QStringLiteral(".part");
    TIFF* tiff = TIFFOpen(QFile::encodeName(part).constData(), "w");
    if (tiff == nullptr)
        return false;
    const std::uint32_t side = kSingleStripSide;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side);
    std::vector<unsigned char> row(std::size_t(side) * 3);
    bool written = true;
    for (std::uint32_t y = 0; y < side && written; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            unsigned char* pixel = row.data() + std::size_t(x) * 3;
            pixel[0] = static_cast<unsigned char>((x / 1000 + y / 1000) * 20);
            pixel[1] = static_cast<unsigned char>(y / 50);
            pixel[2] = (x / 750 + y / 750) % 2 == 0 ? 200 : 40;
        }
        written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    TIFFClose(tiff);
    return written && QFile::rename(part, path);
}

const Corpus& Pictures()
{
    static Corpus corpus = [] {
        Corpus c;
        const QString folder
            = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/vorn-bench/formats-1/");
        QDir().mkpath(folder);
        c.heic = folder + QStringLiteral("photo.heic");
        c.webp = folder + QStringLiteral("photo.webp");
        c.raw = folder + QStringLiteral("camera.dng");
        c.tiff = folder + QStringLiteral("single-strip.tif");
        const QString source = folder + QStringLiteral("source.png");
        if (!QFile::exists(source) && !WriteScenePng(source, 4000, 3000, 7))
            return c;
        if (!QFile::exists(c.heic)) {
            std::fprintf(stderr, "making the 12-megapixel HEIC (once)...\n");
            if (!Run(QStringLiteral("heif-enc"), { "-q", "80", source, "-o", c.heic }))
                return c;
        }
        if (!QFile::exists(c.webp)
            && !Run(QStringLiteral("cwebp"), { "-quiet", "-q", "80", source, "-o", c.webp }))
            return c;
        if (!QFile::exists(c.raw)) {
            const std::vector<unsigned char> rgb = Scene(6000, 4000, 11);
            const QImage preview(rgb.data(), 6000, 4000, 6000 * 3, QImage::Format_RGB888);
            if (!vorn::test::WriteTestDng(c.raw, &preview, 1, true))
                return c;
        }
        if (!QFile::exists(c.tiff) && !WriteSingleStripTiff(c.tiff))
            return c;
        c.ready = true;
        return c;
    }();
    return corpus;
}

const vorn::ImagePlugins& Plugins()
{
    static vorn::ImagePlugins plugins;
    static bool loaded = false;
    if (!loaded) {
        plugins.LoadFolder(QStringLiteral(VORN_PLUGIN_DIR), QStringLiteral(VORN_PLUGIN_CHECK));
        loaded = true;
    }
    return plugins;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's way: the decoder the pipeline uses, into a buffer kept between runs.
void ThroughProgram(benchmark::State& state, const QString& path)
{
    if (!Pictures().ready) {
        state.SkipWithError("the pictures could not be made (heif-enc, cwebp?)");
        return;
    }
    vorn::PictureDecoder decoder(Plugins());
    vorn::BackBuffer picture;
    for (auto _ : state) {
        if (decoder.Decode(path, picture) != vorn::DecodeOutcome::Decoded) {
            state.SkipWithError("the program could not decode the picture");
            return;
        }
        benchmark::DoNotOptimize(picture.Pixels());
    }
}

void HeicThroughPlugin(benchmark::State& state)
{
    ThroughProgram(state, Pictures().heic);
}

void WebpThroughPlugin(benchmark::State& state)
{
    ThroughProgram(state, Pictures().webp);
}

void RawPreviewThroughPlugin(benchmark::State& state)
{
    ThroughProgram(state, Pictures().raw);
}

void SingleStripTiffThroughPlugin(benchmark::State& state)
{
    ThroughProgram(state, Pictures().tiff);
}

// libheif alone: read the file, decode the primary picture to interleaved RGBA.
void HeicByLibheif(benchmark::State& state)
{
    if (!Pictures().ready)
        return state.SkipWithError("no pictures");
    const QByteArray path = QFile::encodeName(Pictures().heic);
    for (auto _ : state) {
        heif_context* context = heif_context_alloc();
        heif_image_handle* handle = nullptr;
        heif_image* image = nullptr;
        heif_context_read_from_file(context, path.constData(), nullptr);
        heif_context_get_primary_image_handle(context, &handle);
        heif_decode_image(
            handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
        int stride = 0;
        benchmark::DoNotOptimize(
            heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
        heif_image_release(image);
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
}

// libwebp alone: the file read, then decoded into a buffer of its own.
void WebpByLibwebp(benchmark::State& state)
{
    if (!Pictures().ready)
        return state.SkipWithError("no pictures");
    for (auto _ : state) {
        const QByteArray file = Bytes(Pictures().webp);
        int width = 0, height = 0;
        uint8_t* pixels = WebPDecodeBGRA(reinterpret_cast<const uint8_t*>(file.constData()),
            std::size_t(file.size()), &width, &height);
        benchmark::DoNotOptimize(pixels);
        WebPFree(pixels);
    }
}

// LibRaw and libjpeg alone: the preview taken out of the file and decoded.
void RawPreviewByLibraw(benchmark::State& state)
{
    if (!Pictures().ready)
        return state.SkipWithError("no pictures");
    const QByteArray path = QFile::encodeName(Pictures().raw);
    tjhandle jpeg = tjInitDecompress();
    for (auto _ : state) {
        libraw_data_t* raw = libraw_init(0);
        libraw_open_file(raw, path.constData());
        libraw_unpack_thumb(raw);
        int error = 0;
        libraw_processed_image_t* thumb = libraw_dcraw_make_mem_thumb(raw, &error);
        if (thumb == nullptr || thumb->type != LIBRAW_IMAGE_JPEG) {
            state.SkipWithError("LibRaw gave no JPEG preview");
            libraw_close(raw);
            break;
        }
        int width = 0, height = 0, sub = 0, colours = 0;
        tjDecompressHeader3(jpeg, thumb->data, thumb->data_size, &width, &height, &sub, &colours);
        // A picture of its own, as libwebp and libheif give theirs.
        const std::unique_ptr<unsigned char[]> pixels(
            new unsigned char[std::size_t(width) * std::size_t(height) * 4]);
        tjDecompress2(jpeg, thumb->data, thumb->data_size, pixels.get(), width, width * 4, height,
            TJPF_BGRX, 0);
        benchmark::DoNotOptimize(pixels.get());
        libraw_dcraw_clear_mem(thumb);
        libraw_close(raw);
    }
    tjDestroy(jpeg);
}

// libtiff alone: the file opened and read whole, top row first, into a picture of its
// own.
void SingleStripTiffByLibtiff(benchmark::State& state)
{
    if (!Pictures().ready)
        return state.SkipWithError("no pictures");
    const QByteArray path = QFile::encodeName(Pictures().tiff);
    const std::uint32_t side = kSingleStripSide;
    const std::size_t pixels = std::size_t(side) * side;
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(path.constData(), "r");
        const std::unique_ptr<std::uint32_t[]> raster(new std::uint32_t[pixels]);
        const bool read = tiff != nullptr
            && TIFFReadRGBAImageOriented(tiff, side, side, raster.get(), ORIENTATION_TOPLEFT, 0);
        if (tiff != nullptr)
            TIFFClose(tiff);
        if (!read) {
            state.SkipWithError("libtiff could not read the picture");
            break;
        }
        benchmark::DoNotOptimize(raster.get());
    }
}

} // namespace

BENCHMARK(HeicByLibheif)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(HeicThroughPlugin)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(WebpByLibwebp)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(WebpThroughPlugin)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawPreviewByLibraw)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(RawPreviewThroughPlugin)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(SingleStripTiffByLibtiff)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(SingleStripTiffThroughPlugin)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Pictures(); // made before anything is timed
    RatioReporter reporter({
        { "HeicThroughPlugin", "HeicByLibheif", "12 MP HEIC through ifHEIF.spi" },
        { "WebpThroughPlugin", "WebpByLibwebp", "4000 x 3000 WebP through ifWEBP.spi" },
        { "RawPreviewThroughPlugin", "RawPreviewByLibraw", "24 MP RAW preview through ifRAW.spi" },
        { "SingleStripTiffThroughPlugin", "SingleStripTiffByLibtiff",
            "12000 x 12000 single-strip TIFF through ifTIFF.spi" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
