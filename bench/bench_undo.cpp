// Taking a move back against the move itself, on one file system, measured in the
// same run: a transfer into a slot, and the undo that brings the picture back (each
// shows the picture that is current afterwards).

#include "RatioReporter.h"
#include "SortingBench.h"
#include "sort/UndoCommand.h"

#include <benchmark/benchmark.h>

namespace {

// A source folder of two camera-sized pictures and a slot folder beside it.
struct Setup : SortingBench {
    Setup()
    {
        AddPicture("a.jpg", { 4000, 3000 });
        AddPicture("b.jpg", { 4000, 3000 });
        context.Slots.Slot(0, 0) = { "cats", destination, 0, {}, 1 };
        browser.Display().Resize(QSize(1600, 1000));
        browser.OpenSourceFolder(source);
    }

    vorn::UndoCommand undo { context, stores.Undo, browser, files, window };
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void MoveIntoASlot(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        s.transfer.TransferCurrentImage(0);
        state.PauseTiming();
        if (!s.undo.UndoNewest())
            state.SkipWithError("the move could not be taken back");
        state.ResumeTiming();
    }
}

void UndoTheMove(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        s.transfer.TransferCurrentImage(0);
        state.ResumeTiming();
        if (!s.undo.UndoNewest())
            state.SkipWithError("the move could not be taken back");
    }
}

} // namespace

BENCHMARK(MoveIntoASlot)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(UndoTheMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("UndoTheMove", "MoveIntoASlot", "undo of a move");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
