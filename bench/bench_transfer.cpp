// A numbered transfer into a folder that already holds 20,000 numbered pictures,
// against listing that folder once, measured in the same run. Finding the free number
// reads the folder once, so a transfer should cost little more than one listing.

#include "RatioReporter.h"
#include "app/ProgramContext.h"
#include "browse/Browser.h"
#include "platform/FileOperations.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNumberedPictures = 20000;

struct NoDrives final : vorn::DriveTypes {
    bool IsOpticalDrive(const QString&) const override { return false; }
};

// A source folder with one picture, a destination holding cat_00001.jpg to
// cat_20000.jpg, and a copy-mode transfer into it.
struct Setup {
    Setup()
        : context(base.Path(), base.Path(), window, prompts)
    {
        source = base.MakeFolder("src");
        destination = base.MakeFolder("dest");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(source + "photo.jpg", "JPG");
        for (int i = 1; i <= kNumberedPictures; ++i)
            QFile(destination + QStringLiteral("cat_%1.jpg").arg(i, 5, 10, QLatin1Char('0')))
                .open(QIODevice::WriteOnly);
        context.Pages.PageCount = 1;
        context.Slots.Slot(0, 0) = { "cats", destination, 1, "cat", 1 };
        context.Options.owSequenceNum = 4; // five digits
        context.State.TransferMode = 1; // copy, so the picture stays for the next round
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
    QString source;
    QString destination;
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
