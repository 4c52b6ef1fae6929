#include "browse/FilmstripModel.h"
#include "browse/ThumbnailMaker.h"
#include "decode/DecoderPool.h"
#include "decode/DecoderProtocol.h"
#include "decode/ThumbnailDecoder.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

QImage Filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Helpers that make thumbnails, and a cache in a folder of the test's own.
struct Making {
    Making()
        : pool(Settings())
        , maker(ThumbnailCache(base.FilePath("thumbnails"), QStringLiteral("vorn-test")),
              ThumbnailSize::Normal)
    {
        maker.UseDecoders(&pool);
    }

    static DecoderPool::Settings Settings()
    {
        DecoderPool::Settings settings;
        settings.Program = QStringLiteral(VORN_DECODER_PROGRAM);
        return settings;
    }

    // Wants `paths` and waits until every answer and write is in.
    bool MakeAll(const QStringList& paths)
    {
        maker.Want(paths);
        return QTest::qWaitFor([&] { return maker.Outstanding() == 0; }, 20000);
    }

    QImage ThumbnailOf(const QString& path)
    {
        QSignalSpy ready(&maker, &ThumbnailMaker::ThumbnailReady);
        if (!MakeAll({ path }))
            return {};
        for (const auto& call : ready)
            if (call.at(0).toString() == path)
                return call.at(1).value<QImage>();
        return {};
    }

    Sandbox base;
    DecoderPool pool;
    ThumbnailMaker maker;
};

} // namespace

// Thumbnails as the filmstrip gets them: made by the confined helpers from what a file
// holds (a camera's Exif thumbnail when it is good enough), written to the shared cache
// and read back from it by the next run.
class ThumbnailsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The strip's cells: the current entry in the middle, as many neighbours as fit,
    // empty cells where the list ends.
    void theCurrentEntryStandsInTheMiddle_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slots");
        QTest::addColumn<FilmstripSpan>("span");
        QTest::newRow("first") << 1 << 100 << 7 << FilmstripSpan { 1, 4, 3 };
        QTest::newRow("middle") << 50 << 100 << 7 << FilmstripSpan { 47, 53, 0 };
        QTest::newRow("last") << 100 << 100 << 7 << FilmstripSpan { 97, 100, 0 };
        QTest::newRow("short list") << 2 << 3 << 9 << FilmstripSpan { 1, 3, 3 };
        QTest::newRow("even cells") << 5 << 10 << 4 << FilmstripSpan { 4, 6, 0 };
        QTest::newRow("one cell") << 5 << 10 << 1 << FilmstripSpan { 5, 5, 0 };
        QTest::newRow("empty list") << 0 << 0 << 7 << FilmstripSpan {};
    }
    void theCurrentEntryStandsInTheMiddle()
    {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, slots);
        QFETCH(FilmstripSpan, span);
        QCOMPARE(SpanAround(current, count, slots), span);
    }

    void anEmbeddedThumbnailServesOnlyWhenLargeAndOfTheSameShape_data()
    {
        QTest::addColumn<QSize>("embedded");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("serves");
        QTest::newRow("camera 3:2, normal") << QSize(160, 107) << QSize(6000, 4000) << 128 << true;
        QTest::newRow("camera 3:2, large") << QSize(160, 107) << QSize(6000, 4000) << 256 << false;
        QTest::newRow("4:3 with black bars")
            << QSize(160, 120) << QSize(6000, 4000) << 128 << false;
        QTest::newRow("too small") << QSize(120, 80) << QSize(6000, 4000) << 128 << false;
        QTest::newRow("small picture itself") << QSize(90, 60) << QSize(90, 60) << 128 << true;
    }
    void anEmbeddedThumbnailServesOnlyWhenLargeAndOfTheSameShape()
    {
        QFETCH(QSize, embedded);
        QFETCH(QSize, stored);
        QFETCH(int, side);
        QFETCH(bool, serves);
        QCOMPARE(ThumbnailDecoder::EmbeddedServes(embedded, stored, side), serves);
    }

    // A camera JPEG gives its Exif thumbnail where that is large enough, and its own
    // pixels where not; either way upright, within the size, knowing the picture's size.
    void aJpegGivesItsExifThumbnailWhenLargeEnough()
    {
        Making making;
        const QByteArray blue = Encode(Filled(1200, 800, qRgb(0, 0, 230)), "JPEG", 90);
        const QByteArray red = Encode(Filled(160, 107, qRgb(230, 0, 0)), "JPEG", 90);
        making.base.Write("exif.jpg", WithExifThumbnail(blue, red));
        making.base.Write("turned.jpg", WithExifThumbnail(blue, red, 6));
        making.base.Write("bars.jpg",
            WithExifThumbnail(blue, Encode(Filled(160, 120, qRgb(230, 0, 0)), "JPEG", 90)));

        QImage thumbnail = making.ThumbnailOf(making.base.FilePath("exif.jpg"));
        QCOMPARE(thumbnail.size(), QSize(128, 85));
        QVERIFY(qRed(thumbnail.pixel(64, 40)) > 200);
        thumbnail = making.ThumbnailOf(making.base.FilePath("turned.jpg"));
        QCOMPARE(thumbnail.size(), QSize(85, 128));
        QVERIFY(qRed(thumbnail.pixel(40, 64)) > 200);
        thumbnail = making.ThumbnailOf(making.base.FilePath("bars.jpg"));
        QCOMPARE(thumbnail.size(), QSize(128, 85));
        QVERIFY(qBlue(thumbnail.pixel(64, 40)) > 200);

        making.maker.SetSize(ThumbnailSize::Large);
        thumbnail = making.ThumbnailOf(making.base.FilePath("exif.jpg"));
        QCOMPARE(thumbnail.size(), QSize(256, 171));
        QVERIFY(qBlue(thumbnail.pixel(128, 80)) > 200);
        const auto original = ThumbnailOriginalOf(making.base.FilePath("exif.jpg"));
        const auto cached = making.maker.Cache().Load(*original, ThumbnailSize::Large);
        QVERIFY(cached);
        QCOMPARE(cached->text("Thumb::Image::Width"), QStringLiteral("1200"));
    }

    // What one run made, the next reads from the cache without a decode; a picture that
    // changed is made again, and one that cannot be read is noted as failed once.
    void theNextRunReadsWhatThisOneWrote()
    {
        Sandbox pictures;
        QStringList paths;
        for (const char* name : { "a.jpg", "b.bmp", "c d é.jpg" }) {
            pictures.Write(name,
                Encode(
                    Gradient(640, 480), QString::fromUtf8(name).endsWith("bmp") ? "BMP" : "JPEG"));
            paths << pictures.FilePath(name);
        }
        pictures.Write("broken.jpg", "no picture here");
        paths << pictures.FilePath("broken.jpg");
        QString root;
        {
            Making first;
            root = first.base.FilePath("thumbnails");
            QVERIFY(first.MakeAll(paths));
            QCOMPARE(first.maker.WorkCounts().Made, 3);
            QCOMPARE(first.maker.WorkCounts().Failed, 1);
            QCOMPARE(first.maker.WorkCounts().Written, 4);
            QCOMPARE(QDir(root + "/normal").entryList(QDir::Files).size(), 3);
            QCOMPARE(QDir(root + "/fail/vorn-test").entryList(QDir::Files).size(), 1);

            DecoderPool pool(Making::Settings());
            ThumbnailMaker second(
                ThumbnailCache(root, QStringLiteral("vorn-test")), ThumbnailSize::Normal);
            second.UseDecoders(&pool);
            QSignalSpy failed(&second, &ThumbnailMaker::ThumbnailFailed);
            second.Want(paths);
            QVERIFY(QTest::qWaitFor([&] { return second.Outstanding() == 0; }, 20000));
            QCOMPARE(second.WorkCounts().FromCache, 3);
            QCOMPARE(second.WorkCounts().Made, 0);
            QCOMPARE(failed.size(), 1);
            QCOMPARE(pool.WorkCounts().Started, 0);

            QVERIFY(Age(paths[0], 100));
            ThumbnailMaker third(
                ThumbnailCache(root, QStringLiteral("vorn-test")), ThumbnailSize::Normal);
            third.UseDecoders(&pool);
            third.Want({ paths[0] });
            QVERIFY(QTest::qWaitFor([&] { return third.Outstanding() == 0; }, 20000));
            QCOMPARE(third.WorkCounts().Made, 1);
        }
    }

    // The cache notes as failed only a file a decoder refused as broken: a crash (after
    // the pool's retry) or a hang says something of that moment, and a later run tries
    // the file again. With no helper running the filmstrip is not even told, so that it
    // asks again at the next step.
    void onlyABrokenFileIsNotedAsFailed_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("told");
        QTest::addColumn<int>("noted");
        QTest::newRow("broken") << QString() << "broken.jpg" << 1 << 1;
        QTest::newRow("crash") << "hostile_crash.spi"
                               << "b.hst" << 1 << 0;
        QTest::newRow("hang") << "hostile_hang.spi"
                              << "b.hst" << 1 << 0;
        QTest::newRow("no helper") << "none"
                                   << "broken.jpg" << 0 << 0;
    }
    void onlyABrokenFileIsNotedAsFailed()
    {
        QFETCH(QString, plugin);
        QFETCH(QString, name);
        QFETCH(int, told);
        QFETCH(int, noted);
        Sandbox base;
        base.Write(name, "no picture here");
        DecoderPool::Settings settings = Making::Settings();
        settings.AheadDeadline = std::chrono::milliseconds(300);
        if (plugin == "none")
            settings.Program = base.FilePath("missing");
        else if (!plugin.isEmpty())
            settings.Plugins.emplace_back(
                QStringLiteral(VORN_HOSTILE_PLUGINS) + plugin, QStringList { ".hst" });
        DecoderPool pool(settings);
        ThumbnailMaker maker(
            ThumbnailCache(base.FilePath("thumbnails"), QStringLiteral("vorn-test")),
            ThumbnailSize::Normal);
        maker.UseDecoders(&pool);
        QSignalSpy failed(&maker, &ThumbnailMaker::ThumbnailFailed);
        maker.Want({ base.FilePath(name) });
        QVERIFY(QTest::qWaitFor([&] { return maker.Outstanding() == 0; }, 20000));
        QCOMPARE(failed.size(), told);
        QCOMPARE(
            QDir(base.FilePath("thumbnails/fail/vorn-test")).entryList(QDir::Files).size(), noted);
    }

    // Thumbnails come behind everything the view decodes, nearest first, and one
    // that left the strip before its turn is never made.
    void aThumbnailNoLongerWantedIsNotMade()
    {
        Making making;
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            making.base.Write(name, Encode(Gradient(1600, 1200), "JPEG"));
            paths << making.base.FilePath(name);
        }
        QSignalSpy ready(&making.maker, &ThumbnailMaker::ThumbnailReady);
        making.maker.Want(paths);
        making.maker.Want(paths.mid(0, 2));
        QVERIFY(QTest::qWaitFor([&] { return making.maker.Outstanding() == 0; }, 20000));
        QCOMPARE(making.maker.WorkCounts().Made, 2);
        for (const auto& call : ready)
            QVERIFY(paths.indexOf(call.at(0).toString()) < 2);
        QCOMPARE(making.pool.WorkCounts().Started, 2);
    }

    // The window believes a helper's thumbnail only within the largest size.
    void aThumbnailReplyLargerThanAnyThumbnailIsRefused()
    {
        decoding::Reply reply;
        reply.Outcome = DecodeOutcome::Decoded;
        reply.Kind = decoding::RequestKind::Thumbnail;
        reply.Width = reply.StoredWidth = 256;
        reply.Height = reply.StoredHeight = 100;
        QVERIFY(decoding::IsPlausible(reply));
        reply.Width = reply.StoredWidth = 257;
        QVERIFY(!decoding::IsPlausible(reply));
        reply.Kind = decoding::RequestKind::Cancel;
        reply.Width = reply.StoredWidth = 100;
        QVERIFY(!decoding::IsPlausible(reply));
    }
};

QTEST_MAIN(ThumbnailsTest)
#include "tst_thumbnails.moc"
