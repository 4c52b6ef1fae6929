// Decoding a 24-megapixel camera picture for a 1100 x 750 view instead of at its own
// size, measured in one run against the full-size decode:
//  - a 6000 x 4000 JPEG (4:2:0, quality 92) decoded by libjpeg at 1/4 scale (1500 x 1000)
//    against the same file decoded whole, the way the program has always decoded it;
//  - the box-filter reduction the other formats get after decoding (6000 x 4000 to
//    1100 x 733), against that same full-size JPEG decode;
//  - the same reduction from the scaled JPEG's 1500 x 1000, against the scaled decode;
//  - a 6000 x 4000 BMP read by Qt at the view's size (QImageReader::setScaledSize)
//    against Qt's full-size read followed by the box filter.
// The pictures are made in memory before anything is timed. Each figure is the median
// of seven runs.
//
// bench_scaled [google-benchmark options]

#include "RatioReporter.h"
#include "StepCorpus.h"
#include "decode/BackBuffer.h"
#include "decode/JpegDecoder.h"
#include "decode/QtPictureDecoder.h"
#include "decode/ScaleDown.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>
#include <cstring>
#include <turbojpeg.h>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
const QSize kView(1100, 750);

const std::vector<unsigned char>& SceneRgb()
{
    static const std::vector<unsigned char> rgb = Scene(kWidth, kHeight, 23);
    return rgb;
}

const QByteArray& CameraJpeg()
{
    static const QByteArray jpeg = [] {
        tjhandle handle = tjInitCompress();
        unsigned char* bytes = nullptr;
        unsigned long size = 0;
        const bool ok = tjCompress2(handle, SceneRgb().data(), kWidth, kWidth * 3, kHeight,
                            TJPF_RGB, &bytes, &size, TJSAMP_420, 92, 0)
            == 0;
        tjDestroy(handle);
        QByteArray result
            = ok ? QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)) : QByteArray();
        tjFree(bytes);
        return result;
    }();
    return jpeg;
}

const QByteArray& CameraBmp()
{
    static const QByteArray bmp = [] {
        const QImage image(SceneRgb().data(), kWidth, kHeight, kWidth * 3, QImage::Format_RGB888);
        QByteArray bytes;
        QBuffer device(&bytes);
        device.open(QIODevice::WriteOnly);
        image.save(&device, "BMP");
        return bytes;
    }();
    return bmp;
}

// The full-size picture as the buffer holds it, for the reductions.
const vorn::BackBuffer& CameraPicture()
{
    static const vorn::BackBuffer picture = [] {
        vorn::BackBuffer decoded;
        const QByteArray& jpeg = CameraJpeg();
        vorn::JpegDecoder::Decode(
            reinterpret_cast<const unsigned char*>(jpeg.constData()), jpeg.size(), decoded);
        return decoded;
    }();
    return picture;
}

void DecodeJpeg(benchmark::State& state, const vorn::ViewCover& cover)
{
    const QByteArray& jpeg = CameraJpeg();
    vorn::BackBuffer picture;
    for (auto _ : state) {
        if (vorn::JpegDecoder::Decode(reinterpret_cast<const unsigned char*>(jpeg.constData()),
                jpeg.size(), picture, nullptr, cover)
            != vorn::DecodeOutcome::Decoded)
            return state.SkipWithError("the JPEG did not decode");
        benchmark::DoNotOptimize(picture.Pixels());
    }
    state.counters["width"] = picture.Width();
}

void JpegFullSize(benchmark::State& state)
{
    DecodeJpeg(state, {});
}

void JpegScaledForView(benchmark::State& state)
{
    DecodeJpeg(state, vorn::ViewCover(kView, false));
}

void AverageDown(benchmark::State& state, const vorn::BackBuffer& from)
{
    const QSize target
        = *vorn::ViewCover(kView, false).StoredTarget({ from.Width(), from.Height() });
    std::vector<std::uint32_t> small(std::size_t(target.width()) * std::size_t(target.height()));
    for (auto _ : state) {
        vorn::AverageDown(from.Pixels(), from.Width(), from.Height(), small.data(), target.width(),
            target.height());
        benchmark::DoNotOptimize(small.data());
        benchmark::ClobberMemory();
    }
}

void AverageDownCameraPicture(benchmark::State& state)
{
    AverageDown(state, CameraPicture());
}

void AverageDownScaledJpeg(benchmark::State& state)
{
    static const vorn::BackBuffer scaled = [] {
        vorn::BackBuffer decoded;
        const QByteArray& jpeg = CameraJpeg();
        vorn::JpegDecoder::Decode(reinterpret_cast<const unsigned char*>(jpeg.constData()),
            jpeg.size(), decoded, nullptr, vorn::ViewCover(kView, false));
        return decoded;
    }();
    AverageDown(state, scaled);
}

// The whole call: the small buffer taken, filled and swapped in, the large one given
// back. Refilling the large buffer for the next round is not timed.
void ScaleDownCameraBuffer(benchmark::State& state)
{
    const vorn::BackBuffer& camera = CameraPicture();
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
    vorn::BackBuffer picture;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.Allocate(kWidth, kHeight), camera.Pixels(), bytes);
        state.ResumeTiming();
        vorn::ScaleDown(picture, vorn::ViewCover(kView, false));
        benchmark::DoNotOptimize(picture.Pixels());
    }
}

void QtBmp(benchmark::State& state, bool byReader)
{
    vorn::BackBuffer picture;
    for (auto _ : state) {
        const bool ok = byReader
            ? vorn::DecodeWithQt(CameraBmp(), picture, vorn::ViewCover(kView, false))
            : vorn::DecodeWithQt(CameraBmp(), picture)
                && vorn::ScaleDown(picture, vorn::ViewCover(kView, false));
        if (!ok || picture.Width() != 1100)
            return state.SkipWithError("the BMP did not decode to the view's size");
        benchmark::DoNotOptimize(picture.Pixels());
    }
}

void QtBmpFullThenScaleDown(benchmark::State& state)
{
    QtBmp(state, false);
}

void QtBmpScaledByReader(benchmark::State& state)
{
    QtBmp(state, true);
}

} // namespace

#define VORN_BENCH(name) VORN_TIMED_BENCH(name, 7)
VORN_BENCH(JpegFullSize);
VORN_BENCH(JpegScaledForView);
VORN_BENCH(AverageDownCameraPicture);
VORN_BENCH(ScaleDownCameraBuffer);
VORN_BENCH(AverageDownScaledJpeg);
VORN_BENCH(QtBmpFullThenScaleDown);
VORN_BENCH(QtBmpScaledByReader);

int main(int argc, char** argv)
{
    std::vector<char*> arguments = InterleavedRepetitions(argc, argv);
    int count = int(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    // Made before anything is timed.
    if (CameraJpeg().isEmpty() || CameraBmp().isEmpty() || CameraPicture().IsEmpty()) {
        std::fprintf(stderr, "the pictures could not be made\n");
        return 1;
    }
    RatioReporter reporter({
        { "JpegScaledForView", "JpegFullSize", "24 MP JPEG decoded at 1/4 for 1100 x 750" },
        { "AverageDownCameraPicture", "JpegFullSize", "6000 x 4000 averaged to 1100 x 733" },
        { "ScaleDownCameraBuffer", "JpegFullSize", "ScaleDown of a 24 MP buffer" },
        { "AverageDownScaledJpeg", "JpegScaledForView", "1500 x 1000 averaged to 1100 x 733" },
        { "QtBmpScaledByReader", "QtBmpFullThenScaleDown", "24 MP BMP scaled by Qt's reader" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
