// A numbered transfer into a folder that already holds 20,000 numbered pictures,
// against listing that folder once, measured in the same run. Finding the free number
// reads the folder once, so a transfer should cost little more than one listing.

#include "RatioReporter.h"
#include "SortingBench.h"

#include <QDirIterator>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNumberedPictures = 20000;

// A source folder with one picture, a destination holding cat_00001.jpg to
// cat_20000.jpg, and a copy-mode transfer into it.
struct Setup : SortingBench {
    Setup()
    {
        AddPicture("photo.jpg", { 64, 48 });
        for (int i = 1; i <= kNumberedPictures; ++i)
            QFile(destination + QStringLiteral("cat_%1.jpg").arg(i, 5, 10, QLatin1Char('0')))
                .open(QIODevice::WriteOnly);
        context.Slots.Slot(0, 0) = { "cats", destination, 1, "cat", 1 };
        context.Options.owSequenceNum = 4; // five digits
        context.State.TransferMode = 1; // copy, so the picture stays for the next round
        browser.OpenSourceFolder(source);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void NumberedTransfer(benchmark::State& state)
{
    Setup& s = Shared();
    const QString made = s.destination
        + QStringLiteral("cat_%1.jpg").arg(kNumberedPictures + 1, 5, 10, QLatin1Char('0'));
    for (auto _ : state) {
        s.transfer.TransferCurrentImage(0);
        state.PauseTiming();
        if (!QFile::remove(made))
            state.SkipWithError("the transfer did not write the expected file");
        s.context.State.JustCopied = false;
        state.ResumeTiming();
    }
}

void ListFolderOnce(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        int count = 0;
        QDirIterator entries(s.destination, QDir::Files | QDir::Hidden);
        while (entries.hasNext()) {
            entries.next();
            benchmark::DoNotOptimize(entries.fileInfo().isFile());
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}

} // namespace

BENCHMARK(NumberedTransfer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ListFolderOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        "NumberedTransfer", "ListFolderOnce", "numbered transfer among 20000 pictures");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
