// Taking a move back against the move itself, on one file system, measured in the
// same run: a transfer into a slot, and the undo that brings the picture back (each
// shows the picture that is current afterwards).

#include "RatioReporter.h"
#include "app/ProgramContext.h"
#include "browse/Browser.h"
#include "platform/FileOperations.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "sort/UndoCommand.h"
#include "support/TestSupport.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

struct NoDrives final : vorn::DriveTypes {
    bool IsOpticalDrive(const QString&) const override { return false; }
};

// A source folder of two camera-sized pictures and a slot folder beside it.
struct Setup {
    Setup()
        : context(base.Path(), base.Path(), window, prompts)
    {
        source = base.MakeFolder("src");
        destination = base.MakeFolder("dest");
        QImage picture(4000, 3000, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(source + "a.jpg", "JPG");
        picture.save(source + "b.jpg", "JPG");
        context.Pages.PageCount = 1;
        context.Slots.Slot(0, 0) = { "cats", destination, 0, {}, 1 };
        browser.Display().Resize(QSize(1600, 1000));
        browser.OpenSourceFolder(source);
    }

    vorn::test::Sandbox base;
    vorn::test::FakeWindow window;
    vorn::test::RecordingPrompts prompts;
    vorn::ProgramContext context;
    vorn::Browser browser { context, window };
    vorn::SystemFileOperations files;
    NoDrives drives;
    vorn::ImageFileOperations commands { files, drives, prompts, context.Options };
    vorn::DuplicateNameDialog dialog { prompts };
    vorn::ImageTransfer transfer { context, browser, commands, dialog, window };
    vorn::UndoCommand undo { context, browser, files, window };
    QString source;
    QString destination;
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
