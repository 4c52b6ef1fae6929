// Fitting a 24-megapixel camera picture into a 1600 x 1000 view, against a plain copy
// of the same number of destination bytes measured in the same run. The ratio says how
// close the resampler comes to the cost of just writing its output.

#include "RatioReporter.h"
#include "browse/Resample.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;

const std::vector<std::uint32_t>& Picture()
{
    static const std::vector<std::uint32_t> picture = [] {
        std::vector<std::uint32_t> pixels(std::size_t(kPictureWidth) * kPictureHeight);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
        return pixels;
    }();
    return picture;
}

QSize Fitted()
{
    return *vorn::FittedSize(kPictureWidth, kPictureHeight, kViewWidth, kViewHeight);
}

void FitCameraPicture(benchmark::State& state)
{
    const auto& picture = Picture();
    std::vector<std::uint32_t> view(std::size_t(kViewWidth) * kViewHeight);
    const QSize fitted = Fitted();
    for (auto _ : state) {
        vorn::ResamplePixels(
            picture.data(), kPictureWidth, kPictureHeight, view.data(), kViewWidth, fitted);
        benchmark::DoNotOptimize(view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * fitted.width() * fitted.height() * 4);
}

// The baseline: the same destination rows, copied from the picture's first rows.
void CopyDestinationBytes(benchmark::State& state)
{
    const auto& picture = Picture();
    std::vector<std::uint32_t> view(std::size_t(kViewWidth) * kViewHeight);
    const QSize fitted = Fitted();
    for (auto _ : state) {
        for (int y = 0; y < fitted.height(); ++y)
            std::memcpy(view.data() + std::size_t(y) * kViewWidth,
                picture.data() + std::size_t(y) * kPictureWidth, std::size_t(fitted.width()) * 4);
        benchmark::DoNotOptimize(view.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * fitted.width() * fitted.height() * 4);
}

} // namespace

BENCHMARK(FitCameraPicture)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(CopyDestinationBytes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        "FitCameraPicture", "CopyDestinationBytes", "fit 6000x4000 into 1600x1000");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
