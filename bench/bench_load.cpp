// How the program's load keeps its shape: opening a folder of 50,000 pictures against
// a plain readdir loop over it; listing a card of 20,000 shots (JPEG, RAW and sidecar:
// 60,000 files) as shots, against a readdir loop over that; starting with 250 pages whose every
// slot is registered, and with a page name of 10 MB, against starting on a first run's single page.
// Each figure is set against its baseline from the same run.

#include "RatioReporter.h"
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "browse/Browser.h"
#include "browse/FolderListing.h"
#include "core/ProgramContext.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QImage>

#include <benchmark/benchmark.h>
#include <dirent.h>

namespace {

constexpr int kPictures = 50000;

QString BigFolder()
{
    static vorn::test::Sandbox base;
    static const QString folder = [] {
        const QString path = base.MakeFolder("src");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(path + "img_000000.jpg", "JPG");
        for (int i = 1; i < kPictures; ++i)
            QFile(path + QStringLiteral("img_%1.jpg").arg(i, 6, 10, QLatin1Char('0')))
                .open(QIODevice::WriteOnly);
        return path;
    }();
    return folder;
}

constexpr int kShots = 20000;

QString CardOfShots()
{
    static vorn::test::Sandbox base;
    static const QString folder = [] {
        const QString path = base.MakeFolder("card");
        for (int i = 0; i < kShots; ++i) {
            const QString name = path + QStringLiteral("IMG_%1").arg(i, 5, 10, QLatin1Char('0'));
            for (const char* ending : { ".JPG", ".CR2", ".xmp" })
                QFile(name + QLatin1String(ending)).open(QIODevice::WriteOnly);
        }
        return path;
    }();
    return folder;
}

void Readdir(benchmark::State& state, const QString& folder)
{
    for (auto _ : state) {
        int count = 0;
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        while (const dirent* entry = ::readdir(dir)) {
            benchmark::DoNotOptimize(entry->d_name[0]);
            ++count;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(count);
    }
}

void ListCardOf20000Shots(benchmark::State& state)
{
    const QString folder = CardOfShots();
    vorn::ImageList list;
    for (auto _ : state) {
        list.SourceFolder = folder;
        vorn::ListImages(
            list, vorn::PictureFormats({ QStringLiteral(".cr2") }), vorn::ShotFiles::Together);
        if (list.ImageCount() != kShots || list.Companions.size() != kShots)
            state.SkipWithError("the card did not list every shot");
    }
}

void ReaddirCardOf20000Shots(benchmark::State& state)
{
    Readdir(state, CardOfShots());
}

void OpenFolderOf50000(benchmark::State& state)
{
    vorn::test::Sandbox base;
    vorn::test::FakeWindow window;
    vorn::test::RecordingPrompts prompts;
    vorn::ProgramContext context(base.Path(), base.Path(), prompts);
    vorn::Browser browser(context, window);
    browser.Display().Resize(QSize(800, 600));
    const QString folder = BigFolder();
    for (auto _ : state) {
        browser.OpenSourceFolder(folder);
        if (context.State.Images.ImageCount() != kPictures)
            state.SkipWithError("the folder did not list every picture");
    }
}

void ReaddirFolderOf50000(benchmark::State& state)
{
    Readdir(state, BigFolder());
}

void ListFolderOf50000(benchmark::State& state)
{
    const QString folder = BigFolder();
    vorn::ImageList list;
    for (auto _ : state) {
        list.SourceFolder = folder;
        vorn::ListImages(list, vorn::PictureFormats({ QStringLiteral(".png") }));
        if (list.ImageCount() != kPictures)
            state.SkipWithError("the folder did not list every picture");
    }
}

// A program folder whose settings hold `pages` pages with every slot registered, the
// second page named by `secondName`.
QString ProgramFolder(int pages, const QByteArray& secondName)
{
    static std::vector<std::unique_ptr<vorn::test::Sandbox>> kept;
    kept.push_back(std::make_unique<vorn::test::Sandbox>());
    vorn::test::Sandbox& base = *kept.back();
    base.MakeFolder("config");
    QByteArray names;
    QByteArray slots;
    for (int p = 0; p < pages; ++p) {
        names += (p == 1 ? secondName : "page " + QByteArray::number(p)) + "\r\n";
        for (int s = 0; s < 10; ++s)
            slots += "slot " + QByteArray::number(s) + "\r\n" + base.Path().toUtf8() + "\r\n";
    }
    if (pages > 0) {
        base.Write("config/設定_ページ.ini", names);
        base.Write("config/設定_フォルダ.ini", slots);
    }
    return base.Path();
}

void Start(benchmark::State& state, const QString& folder)
{
    vorn::test::RecordingPrompts prompts;
    for (auto _ : state) {
        vorn::MainWindow window(folder, { {}, folder }, prompts);
        benchmark::DoNotOptimize(window.Context().Pages.PageCount);
    }
}

void StartWith250FullPages(benchmark::State& state)
{
    static const QString folder = ProgramFolder(250, "page 1");
    Start(state, folder);
}

void StartWithA10MBPageName(benchmark::State& state)
{
    static const QString folder = ProgramFolder(2, QByteArray(10 * 1024 * 1024, 'n'));
    Start(state, folder);
}

void StartOnAFirstRun(benchmark::State& state)
{
    static const QString folder = ProgramFolder(0, {});
    Start(state, folder);
}

} // namespace

BENCHMARK(OpenFolderOf50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ListFolderOf50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReaddirFolderOf50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ListCardOf20000Shots)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ReaddirCardOf20000Shots)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(StartWith250FullPages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(StartWithA10MBPageName)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(StartOnAFirstRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
        { "ListFolderOf50000", "ReaddirFolderOf50000",
            "listing a folder of 50000 pictures in order, against a plain readdir loop" },
        { "OpenFolderOf50000", "ReaddirFolderOf50000",
            "opening it (listing and the first picture), against the same loop" },
        { "ListCardOf20000Shots", "ReaddirCardOf20000Shots",
            "listing a card of 20000 shots (JPEG, RAW, sidecar) as shots, against a readdir loop" },
        { "StartWith250FullPages", "StartOnAFirstRun", "start with 250 registered pages" },
        { "StartWithA10MBPageName", "StartOnAFirstRun", "start with a 10 MB page name" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
