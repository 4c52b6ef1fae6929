#include "app/ProgramStores.h"
#include "decode/BackBuffer.h"
#include "browse/Browser.h"
#include "decode/ImagePlugins.h"
#include "browse/Navigation.h"
#include "decode/PictureDecoder.h"
#include "browse/PictureForgettingFiles.h"
#include "browse/PicturePipeline.h"
#include "core/ProgramContext.h"
#include "support/BrowsingFixture.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

DecoderPool::Settings Helpers()
{
    DecoderPool::Settings settings;
    settings.Program = QStringLiteral(VORN_DECODER_PROGRAM);
    return settings;
}

// The picture at `path`, waiting for its decode when it is not ready.
DecodeOutcome TakeWaiting(PicturePipeline& pipeline, const QString& path, BackBuffer& into,
    std::optional<PictureKey>& key)
{
    if (const auto ready = pipeline.TakeIfReady(path, into, key))
        return *ready;
    pipeline.WaitUntilIdle();
    return pipeline.TakeIfReady(path, into, key, false).value_or(DecodeOutcome::Abandoned);
}

// A source folder of JPEGs that tell themselves apart by their width: p01.jpg is
// `firstWidth` pixels wide, p02.jpg one more, and so on.
struct Stepping : BrowsingFixture {
    explicit Stepping(int pictures, int firstWidth = 40, int height = 30)
    {
        base.MakeFolder("src");
        for (int i = 1; i <= pictures; ++i)
            base.Write(Name(i), Encode(Gradient(firstWidth + i - 1, height), "jpg", 90));
        browser.Display().Resize(QSize(64, 48));
        browser.OpenSourceFolder(base.FilePath("src"));
        browser.WaitForPicture();
    }

    static QString Name(int i) { return QStringLiteral("src/p%1.jpg").arg(i, 2, 10, QChar('0')); }
    int ShownWidth() const { return browser.Picture1().Width(); }
    int Current() const { return context.State.Images.CurrentIndex; }

    Navigation navigation { context, browser, window };
};

} // namespace

class PicturePipelineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The next two pictures and the one before are decoded while the user looks, so
    // stepping either way shows a picture at once; each is the right one.
    void stepsShowPicturesDecodedAhead()
    {
        Stepping s(5);
        QCOMPARE(s.ShownWidth(), 40);
        s.browser.Pipeline().WaitUntilIdle();
        QCOMPARE(s.browser.Pipeline().ReadyCount(), 3); // p02, p03 and p05 behind

        const int started = s.browser.Pipeline().WorkerCounts().Started;
        s.navigation.ShowNextImage();
        QVERIFY(!s.browser.IsWaitingForPicture());
        QCOMPARE(s.Current(), 2);
        QCOMPARE(s.ShownWidth(), 41);
        QVERIFY(s.context.State.PictureLoaded);

        // Only p04 is new: p01, just left, stays decoded for a step back.
        s.browser.Pipeline().WaitUntilIdle();
        QCOMPARE(s.browser.Pipeline().WorkerCounts().Started, started + 1);
        s.navigation.ShowPreviousImage();
        QVERIFY(!s.browser.IsWaitingForPicture());
        QCOMPARE(s.ShownWidth(), 40);
        // Going back turns the direction: p05 and p04 come next, p02 behind.
        s.browser.Pipeline().WaitUntilIdle();
        s.navigation.ShowPreviousImage();
        QVERIFY(!s.browser.IsWaitingForPicture());
        QCOMPARE(s.ShownWidth(), 44);
        s.browser.Pipeline().WaitUntilIdle();
        s.navigation.ShowPreviousImage();
        QVERIFY(!s.browser.IsWaitingForPicture());
        QCOMPARE(s.ShownWidth(), 43);
    }

    // A picture decoded ahead whose file then changes, or that the program forgets
    // because it moves the file, is decoded afresh.
    void changedAndForgottenFilesAreDecodedAfresh()
    {
        Stepping s(4);
        s.browser.Pipeline().WaitUntilIdle();
        s.base.Write(Stepping::Name(2), Encode(Gradient(90, 30), "jpg", 90));
        s.navigation.ShowNextImage();
        QVERIFY(s.browser.WaitForPicture());
        QCOMPARE(s.ShownWidth(), 90);

        s.browser.Pipeline().WaitUntilIdle();
        const int ready = s.browser.Pipeline().ReadyCount();
        s.browser.ForgetFile(s.base.FilePath(Stepping::Name(3)));
        QCOMPARE(s.browser.Pipeline().ReadyCount(), ready - 1);

        // An emptied view wants nothing ahead.
        s.browser.OpenSourceFolder(s.base.MakeFolder("empty"));
        s.browser.Pipeline().WaitUntilIdle();
        QCOMPARE(s.browser.Pipeline().ReadyCount(), 0);
    }

    // Keys faster than decoding: every step counts, pictures overtaken before they
    // are decoded are skipped, and the last one is shown.
    void keysFasterThanDecodingSkipPictures()
    {
        Stepping s(14, 1600, 1200);
        for (int i = 0; i < 10; ++i)
            s.navigation.ShowNextImage();
        QCOMPARE(s.Current(), 11);
        QVERIFY(s.browser.IsWaitingForPicture() || s.ShownWidth() == 1610);
        QTRY_VERIFY(!s.browser.IsWaitingForPicture());
        QCOMPARE(s.ShownWidth(), 1610);
        s.browser.Pipeline().WaitUntilIdle();
        const PicturePipeline::Counts counts = s.browser.Pipeline().WorkerCounts();
        // Finished: the last picture and the few around it, not the ten stepped over.
        QVERIFY2(counts.Started - counts.Abandoned <= 6,
            qPrintable(QStringLiteral("%1 started, %2 abandoned")
                           .arg(counts.Started)
                           .arg(counts.Abandoned)));
    }

    // Whatever the program does to a file decoded ahead (moving it, copying over it,
    // deleting it) drops that picture, even where the file keeps its size and time.
    void fileOperationsForgetThePicturesTheyTouch()
    {
        Sandbox base;
        base.Write("a.jpg", Encode(Gradient(50, 40), "jpg"));
        base.Write("b.jpg", Encode(Gradient(60, 40), "jpg"));
        const QString a = base.FilePath("a.jpg");
        const QString b = base.FilePath("b.jpg");
        PicturePipeline pipeline;
        pipeline.StartDecoders(Helpers());
        SystemFileOperations system;
        PictureForgettingFiles files(system, pipeline);
        auto cached = [&](const QString& path) {
            pipeline.Want({ path });
            pipeline.WaitUntilIdle();
            return pipeline.ReadyCount() == 1;
        };
        QVERIFY(cached(a));
        QVERIFY(files.CopyFile(b, base.FilePath("c.jpg")).ok());
        QCOMPARE(pipeline.ReadyCount(), 1); // only what it touches
        QVERIFY(files.RemoveFile(a).ok());
        QCOMPARE(pipeline.ReadyCount(), 0);
        QVERIFY(cached(b));
        QVERIFY(files.MoveFile(b, a).ok());
        QCOMPARE(pipeline.ReadyCount(), 0);
        QVERIFY(cached(a));
        QVERIFY(
            files.CopyFile(base.FilePath("c.jpg"), a, Overwrite { IdentifyFile(a).value(), false })
                .ok());
        QCOMPARE(pipeline.ReadyCount(), 0);
    }

    // Fitted into the view, a picture is decoded for the view's size; its whole size is
    // decoded meanwhile, so actual size (Enter) has it at once, and a view that grows
    // gets it too.
    void picturesAreDecodedForTheViewAndWholeForActualSize()
    {
        BrowsingFixture f;
        f.base.MakeFolder("src");
        f.base.Write("src/a.jpg", Encode(Gradient(2000, 1500), "jpg", 90));
        f.base.Write("src/b.jpg", Encode(Gradient(1600, 1200), "jpg", 90));
        f.context.Options.CurrentFullMode = true;
        f.browser.Display().Resize(QSize(200, 150));
        f.browser.OpenSourceFolder(f.base.FilePath("src"));
        QVERIFY(f.browser.WaitForPicture());
        // The view's size goes up to whole steps of 64 pixels (256 x 192), which a
        // quarter of the JPEG covers and an eighth does not.
        QCOMPARE(f.browser.Picture1().Width(), 500);
        QVERIFY(f.browser.Pipeline().WaitUntilIdle());

        f.context.Options.CurrentFullMode = false; // what Enter does
        f.browser.DrawPicture(0);
        QVERIFY(!f.browser.IsWaitingForPicture());
        QCOMPARE(f.browser.Picture1().Width(), 2000);

        // Back to fitting, on to a picture not seen whole yet, and the view grows.
        f.context.Options.CurrentFullMode = true;
        Navigation navigation(f.context, f.browser, f.window);
        navigation.ShowNextImage();
        QVERIFY(f.browser.WaitForPicture());
        QCOMPARE(f.browser.Picture1().Width(), 400);
        f.browser.Display().Resize(QSize(800, 600));
        f.browser.DrawPicture(0);
        QTRY_COMPARE(f.browser.Picture1().Width(), 1600);

        // Actual size before the whole picture is at hand waits for it.
        f.browser.Display().Resize(QSize(200, 150));
        navigation.ShowPreviousImage();
        QVERIFY(f.browser.WaitForPicture());
        f.browser.Pipeline().Want({}); // nothing at hand
        f.context.Options.CurrentFullMode = false;
        f.browser.DrawPicture(0);
        QVERIFY(f.browser.WaitForPicture());
        QCOMPARE(f.browser.Picture1().Width(), 2000);
    }

    // The cache never holds more than its memory allows; a picture too large for it
    // is decoded when it is shown.
    void theCacheKeepsWithinItsMemory()
    {
        Sandbox base;
        const std::size_t small = 100 * 100 * 4;
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            const int side = i == 1 ? 300 : 100;
            base.Write(QStringLiteral("p%1.jpg").arg(i), Encode(Gradient(side, side), "jpg"));
            paths << base.FilePath(QStringLiteral("p%1.jpg").arg(i));
        }
        PicturePipeline pipeline(3 * small);
        pipeline.StartDecoders(Helpers());
        pipeline.Want(paths);
        pipeline.WaitUntilIdle();
        QCOMPARE(pipeline.ReadyCount(), 3);
        QVERIFY(pipeline.HeldBytes() <= 3 * small);

        BackBuffer shown;
        std::optional<PictureKey> key;
        QCOMPARE(TakeWaiting(pipeline, paths.at(1), shown, key), DecodeOutcome::Decoded);
        QCOMPARE(shown.Width(), 300);
        QCOMPARE(TakeWaiting(pipeline, paths.at(0), shown, key), DecodeOutcome::Decoded);
        QCOMPARE(shown.Width(), 100);
        QVERIFY(pipeline.HeldBytes() <= 3 * small);
    }

    // A decode nobody wants any more stops: JPEG between rows, PNG through the
    // plug-in's progress callback.
    void anAbandonedDecodeStops()
    {
        Sandbox base;
        base.Write("big.jpg", Encode(Gradient(800, 600), "jpg"));
        QVERIFY(WriteTestPng(base.FilePath("big.png"), PngRecipe { 6, 8, false, false, 800, 600 }));
        ImagePlugins plugins;
        plugins.Add(QStringLiteral(VORN_TEST_PNG_PLUGIN), { ".png" });
        PictureDecoder decoder(plugins);
        BackBuffer buffer;
        AbandonFlag abandon { true };
        for (const char* name : { "big.jpg", "big.png" }) {
            QCOMPARE(
                decoder.Decode(base.FilePath(name), buffer, &abandon), DecodeOutcome::Abandoned);
            QVERIFY(buffer.IsEmpty());
            QCOMPARE(decoder.Decode(base.FilePath(name), buffer), DecodeOutcome::Decoded);
            QCOMPARE(buffer.Width(), 800);
        }
    }
};

QTEST_GUILESS_MAIN(PicturePipelineTest)
#include "tst_picture_pipeline.moc"
