// Decoding through a decoder helper against decoding in the benchmark's own process:
// one 24-megapixel JPEG of the step corpus (6000 x 4000, quality 92) decoded whole
//  - by a vorn-decoder helper that DecoderPool started, as the window has it done: the
//    file opened and handed over, decoded into a memory file, sealed and mapped back,
//    timed from the request to the picture in hand, each once the last one's memory
//    has gone back, and also back to back, while it goes;
//  - the same, and every page of the mapped picture read once, as drawing all of it
//    (actual size, or a view as large as the picture) first does;
//  - by PictureDecoder in this process into a buffer kept between runs (the step
//    benchmark's floor without the fitting), and into a fresh memory file as a helper
//    does it;
//  - by a helper for a 1100 x 750 view (at 1/4 scale), as a step onto a picture not
//    decoded ahead has it done, against that whole decode in this process;
// and one 12-megapixel HEIC of the corpus through ifHEIF.spi, by a helper against
// PictureDecoder here. Each figure is the median of nine runs. Pin it with taskset to
// measure fewer cores.
//
// bench_helper [google-benchmark options]

#include "RatioReporter.h"
#include "StepCorpus.h"
#include "decode/BackBuffer.h"
#include "decode/DecoderPool.h"
#include "decode/ImagePlugins.h"
#include "decode/PictureDecoder.h"
#include "decode/SharedPixels.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

QString gJpeg;
QString gHeic;
std::unique_ptr<vorn::DecoderPool> gPool;
// Long enough for a helper to let a 24-megapixel picture's mapping go (some 15 ms) and
// free its pages (some 25 ms), short enough that the core has not gone to sleep.
constexpr useconds_t kHelperLetsGoUs = 40000;

const vorn::ImagePlugins& Plugins()
{
    static vorn::ImagePlugins plugins;
    if (plugins.All().empty())
        plugins.Add(QStringLiteral(VORN_HEIF_PLUGIN), { QStringLiteral(".heic") });
    return plugins;
}

// One picture decoded whole by a helper at the window's priority; the result as it
// arrives, or nothing when it failed.
std::optional<vorn::DecodeResult> DecodeThroughHelper(const QString& path, QSize cover = {})
{
    std::optional<vorn::DecodeResult> result;
    QEventLoop loop;
    gPool->SetFinished([&](vorn::DecoderPool::JobId, vorn::DecodeResult& finished) {
        if (finished.Outcome == vorn::DecodeOutcome::Decoded)
            result = std::move(finished);
        loop.quit();
    });
    vorn::DecodeJob job;
    job.Path = path;
    job.Cover = cover;
    job.Urgent = true;
    gPool->Submit(job);
    loop.exec();
    return result;
}

void Helper(benchmark::State& state, const QString& path, bool readEveryPage, QSize cover = {},
    bool backToBack = false)
{
    for (auto _ : state) {
        std::optional<vorn::DecodeResult> result = DecodeThroughHelper(path, cover);
        if (!result)
            return state.SkipWithError("the helper did not decode the picture");
        if (readEveryPage) {
            const auto* bytes
                = reinterpret_cast<const volatile unsigned char*>(result->Picture.Pixels());
            const std::size_t size = result->Picture.CapacityBytes();
            unsigned sum = 0;
            for (std::size_t at = 0; at < size; at += 4096)
                sum += bytes[at];
            benchmark::DoNotOptimize(sum);
        }
        // Its memory goes back on another thread here, and the helper lets its own
        // mapping go once it has answered. The next decode starts once both are done,
        // as a step a user takes some time after the last one does: freeing 96 MB of
        // pages while the next picture's are filled in slows the decode down, which the
        // decode in this process, into memory kept from one run to the next, never pays.
        state.PauseTiming();
        result.reset();
        if (!backToBack) {
            vorn::shared_pixels::WaitForUnmapping(1000);
            ::usleep(kHelperLetsGoUs);
        }
        state.ResumeTiming();
    }
}

void InProcess(benchmark::State& state, const QString& path)
{
    vorn::PictureDecoder decoder(Plugins());
    vorn::BackBuffer picture;
    for (auto _ : state) {
        if (decoder.Decode(path, picture) != vorn::DecodeOutcome::Decoded)
            return state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(picture.Pixels());
    }
}

void JpegInProcess(benchmark::State& state)
{
    InProcess(state, gJpeg);
}

// As a helper decodes, without the helper: into a fresh memory file, sealed at the end.
// Its distance to JpegInProcess is what fresh memory costs, its distance to
// JpegThroughHelper what the hand-over costs.
void JpegInProcessIntoMemoryFile(benchmark::State& state)
{
    vorn::PictureDecoder decoder(Plugins());
    for (auto _ : state) {
        vorn::MemoryFilePixels memory;
        vorn::BackBuffer picture(&memory);
        if (decoder.Decode(gJpeg, picture) != vorn::DecodeOutcome::Decoded)
            return state.SkipWithError("the picture did not decode");
        const int sealed = memory.SealedFile(picture.Pixels());
        if (sealed < 0)
            return state.SkipWithError("the memory file could not be sealed");
        state.PauseTiming();
        ::close(sealed);
        picture.ReleaseMemory();
        state.ResumeTiming();
    }
}

void JpegThroughHelper(benchmark::State& state)
{
    Helper(state, gJpeg, false);
}

void JpegThroughHelperBackToBack(benchmark::State& state)
{
    Helper(state, gJpeg, false, {}, true);
}

void JpegThroughHelperEveryPageRead(benchmark::State& state)
{
    Helper(state, gJpeg, true);
}

void JpegForViewThroughHelper(benchmark::State& state)
{
    Helper(state, gJpeg, false, QSize(1100, 750));
}

void HeicInProcess(benchmark::State& state)
{
    InProcess(state, gHeic);
}

void HeicThroughHelper(benchmark::State& state)
{
    Helper(state, gHeic, false);
}

} // namespace

#define VORN_BENCH(name) VORN_TIMED_BENCH(name, 9)

VORN_BENCH(JpegInProcess);
VORN_BENCH(JpegInProcessIntoMemoryFile);
VORN_BENCH(JpegThroughHelper);
VORN_BENCH(JpegThroughHelperBackToBack);
VORN_BENCH(JpegThroughHelperEveryPageRead);
VORN_BENCH(JpegForViewThroughHelper);
VORN_BENCH(HeicInProcess);
VORN_BENCH(HeicThroughHelper);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<char*> arguments = InterleavedRepetitions(argc, argv);
    int count = int(arguments.size()) - 1;
    benchmark::Initialize(&count, arguments.data());
    StepCorpus corpus;
    if (!corpus.Make(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/vorn-bench/corpus-1"))) {
        std::fprintf(stderr, "the corpus could not be made\n");
        return 1;
    }
    gJpeg = corpus.Folder + corpus.Jpegs.first();
    gHeic = corpus.Heics.isEmpty() ? QString() : corpus.Folder + corpus.Heics.first();
    vorn::DecoderPool::Settings settings;
    settings.Program = QStringLiteral(VORN_DECODER);
    settings.Plugins.emplace_back(QStringLiteral(VORN_HEIF_PLUGIN), QStringList { ".heic" });
    settings.AheadHelpers = 0;
    settings.UrgentHelpers = 1;
    gPool = std::make_unique<vorn::DecoderPool>(settings);
    // The helper has started and the files are in the page cache before anything is
    // timed.
    for (const QString& path : { gJpeg, gHeic }) {
        if (!path.isEmpty() && !DecodeThroughHelper(path)) {
            std::fprintf(stderr, "no helper could decode %s\n", qPrintable(path));
            return 1;
        }
    }
    RatioReporter reporter({
        { "JpegInProcessIntoMemoryFile", "JpegInProcess",
            "24 MP JPEG decoded here into a fresh memory file" },
        { "JpegThroughHelper", "JpegInProcess", "24 MP JPEG decoded whole by a helper" },
        { "JpegThroughHelperBackToBack", "JpegInProcess",
            "the same, while the last one's memory goes back" },
        { "JpegThroughHelperEveryPageRead", "JpegInProcess",
            "the same, every page of it read once" },
        { "JpegForViewThroughHelper", "JpegInProcess",
            "the same JPEG decoded by a helper for a 1100 x 750 view" },
        { "HeicThroughHelper", "HeicInProcess", "12 MP HEIC decoded whole by a helper" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    gPool.reset();
    return 0;
}
