// How long the filmstrip's thumbnails of a card of camera JPEGs take to be in the shared
// cache, against gdk-pixbuf-thumbnailer (Debian's libgdk-pixbuf2.0-bin, the thumbnailer
// GNOME's file manager runs) making the same thumbnails of the same files in the same
// run, as many at once as the program has helpers making them.
//
//   build/bench/bench_thumbnails [--files N] [--size normal|large]
//
// The files are 24-megapixel JPEGs with an Exif thumbnail of 160 x 107, as cameras
// write them: a few distinct pictures made once under ~/.cache/vorn-bench/, each linked
// under many names into a card folder (so every name is a file of its own to both
// thumbnailers, with the same bytes on disk). The program's side is its own: the decoder
// helpers as the browser starts them, the ThumbnailMaker asked for every file, nearest
// first, and timed until the last thumbnail is written to a cache of the run's own. While
// it runs, a timer on the window's thread every 5 ms says how late the thread answered:
// the window stays responsive when that stays short.

#include "browse/ThumbnailMaker.h"
#include "decode/DecoderPool.h"
#include "support/TestPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unistd.h>
#include <vector>

using namespace vorn;

namespace {

constexpr int kDistinct = 10;

// The distinct pictures, made once.
QStringList Originals()
{
    const QString folder = QDir::homePath() + QStringLiteral("/.cache/vorn-bench/thumbnails-1/");
    QDir().mkpath(folder);
    QStringList made;
    for (int i = 0; i < kDistinct; ++i) {
        const QString path
            = folder + QStringLiteral("camera_%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        if (!QFile::exists(path)) {
            std::printf("making %s\n", qPrintable(path));
            std::fflush(stdout);
            QImage picture = vorn::test::Gradient(6000, 4000);
            // Each its own: a band of another colour.
            for (int y = i * 300; y < i * 300 + 300; ++y)
                for (int x = 0; x < 6000; x += 1)
                    picture.setPixel(x, y, qRgb(20 * i, 255 - 20 * i, (x / 50) % 255));
            const QByteArray small = vorn::test::Encode(
                picture.scaled(160, 107, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "JPEG",
                85);
            QFile file(path + QStringLiteral(".part"));
            if (!file.open(QIODevice::WriteOnly)
                || file.write(vorn::test::WithExifThumbnail(
                       vorn::test::Encode(picture, "JPEG", 90), small))
                    < 0)
                return {};
            file.close();
            QFile::rename(path + QStringLiteral(".part"), path);
        }
        made << path;
    }
    return made;
}

// `count` names in a fresh folder, each a hard link to one of the originals (a copy
// where the cache's disk is another one).
QStringList Card(const QString& folder, const QStringList& originals, int count)
{
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString path
            = folder + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString from = originals.at(i % originals.size());
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(path).constData()) != 0)
            QFile::copy(from, path);
        names << path;
    }
    return names;
}

struct Lateness {
    double worstMs = 0;
    std::vector<double> all;
};

// The program's side: every file's thumbnail made and written, timed to the last write.
double MakeWithProgram(const QStringList& files, const QString& cacheRoot, ThumbnailSize size,
    int helpers, Lateness& lateness, ThumbnailMaker::Counts& counts)
{
    DecoderPool::Settings settings;
    settings.Program = QStringLiteral(VORN_DECODER);
    settings.AheadHelpers = helpers;
    DecoderPool pool(settings);
    ThumbnailMaker maker(ThumbnailCache(cacheRoot, QStringLiteral("vorn-bench")), size);
    // The helpers start as they do when the window opens, before the folder is shown.
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    maker.UseDecoders(&pool);
    int written = 0;
    QObject::connect(&maker, &ThumbnailMaker::ThumbnailWritten, [&] { ++written; });
    QObject::connect(&maker, &ThumbnailMaker::ThumbnailFailed, [&] { ++written; });

    QElapsedTimer clock;
    QElapsedTimer beat;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double late = double(beat.nsecsElapsed()) / 1e6 - 5;
        lateness.all.push_back(late);
        lateness.worstMs = std::max(lateness.worstMs, late);
        beat.restart();
    });
    clock.start();
    beat.start();
    ticker.start();
    maker.Want(files);
    while (written < files.size() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    counts = maker.WorkCounts();
    return ms;
}

// gdk-pixbuf-thumbnailer on the same files, `parallel` at a time, into a folder.
double MakeWithGdkPixbuf(const QStringList& files, const QString& out, int pixels, int parallel)
{
    QDir().mkpath(out);
    QElapsedTimer clock;
    clock.start();
    std::deque<QString> waiting(files.begin(), files.end());
    std::vector<std::unique_ptr<QProcess>> running;
    int done = 0;
    while (done < files.size()) {
        while (int(running.size()) < parallel && !waiting.empty()) {
            auto process = std::make_unique<QProcess>();
            const QString file = waiting.front();
            waiting.pop_front();
            process->start(QStringLiteral("gdk-pixbuf-thumbnailer"),
                { QStringLiteral("-s"), QString::number(pixels), file,
                    out + u'/' + QFileInfo(file).fileName() + QStringLiteral(".png") });
            running.push_back(std::move(process));
        }
        for (auto it = running.begin(); it != running.end();) {
            if ((*it)->state() == QProcess::NotRunning || (*it)->waitForFinished(1)) {
                ++done;
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 1000;
    ThumbnailSize size = ThumbnailSize::Normal;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--files"))
            count = std::max(1, args[i + 1].toInt());
        if (args[i] == QStringLiteral("--size") && args[i + 1] == QStringLiteral("large"))
            size = ThumbnailSize::Large;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("gdk-pixbuf-thumbnailer")).isEmpty()) {
        std::printf("gdk-pixbuf-thumbnailer is missing (Debian: libgdk-pixbuf2.0-bin)\n");
        return 1;
    }
    const QStringList originals = Originals();
    if (originals.size() != kDistinct)
        return 1;
    QTemporaryDir work(QDir::homePath() + QStringLiteral("/.cache/vorn-bench/card-XXXXXX"));
    const QStringList files = Card(work.path() + QStringLiteral("/card"), originals, count);
    // The helpers as the browser starts them.
    const int helpers = std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    const int pixels = ThumbnailPixels(size);
    std::printf("%d files of 6000 x 4000 with Exif thumbnails of 160 x 107, %s thumbnails "
                "(%d px), %d helpers, %d cores\n",
        int(files.size()), size == ThumbnailSize::Large ? "large" : "normal", pixels, helpers,
        QThread::idealThreadCount());

    // Each side twice, alternating, so that neither has the warmer machine; the better
    // of each counts.
    double ours = 1e18;
    double theirs = 1e18;
    Lateness lateness;
    ThumbnailMaker::Counts counts;
    for (int round = 0; round < 2; ++round) {
        const QString cache = work.path() + QStringLiteral("/cache-%1").arg(round);
        const double program = MakeWithProgram(files, cache, size, helpers, lateness, counts);
        ours = std::min(ours, program);
        std::printf("  round %d: the program %.0f ms (%d made, %d written, %d failed)\n", round + 1,
            program, counts.Made, counts.Written, counts.Failed);
        const double gdk = MakeWithGdkPixbuf(
            files, work.path() + QStringLiteral("/gdk-%1").arg(round), pixels, helpers);
        theirs = std::min(theirs, gdk);
        std::printf("  round %d: gdk-pixbuf-thumbnailer %.0f ms\n", round + 1, gdk);
        std::fflush(stdout);
    }
    std::sort(lateness.all.begin(), lateness.all.end());
    const double p99 = lateness.all.empty()
        ? 0
        : lateness.all[std::min(lateness.all.size() - 1, lateness.all.size() * 99 / 100)];
    std::printf("\nthumbnails of %d files into the cache: %.1f ms; baseline gdk-pixbuf-thumbnailer "
                "(%d at a time): %.1f ms; ratio %.2f\n",
        int(files.size()), ours, helpers, theirs, ours / theirs);
    std::printf("the window's thread meanwhile: a 5 ms timer late by at most %.1f ms (p99 %.1f "
                "ms)\n",
        lateness.worstMs, p99);
    return 0;
}
