#include "decode/BackBuffer.h"
#include "decode/ImagePlugins.h"
#include "decode/JpegDecoder.h"
#include "decode/PictureDecoder.h"
#include "decode/ScaleDown.h"
#include "decode/ViewCover.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

// A photo-like picture: smooth shading with detail a few dozen pixels across, and no
// edges that line up with JPEG's 8 x 8 blocks.
QImage Shaded(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgb(int(128 + 100 * std::sin(x / 37.0) * std::cos(y / 53.0)),
                    x * 200 / width + y * 55 / height, int(128 + 90 * std::sin((x + y) / 23.0))));
    return image;
}

// The same JPEG with an Exif block that says how to turn it (a big-endian TIFF header
// with the one Orientation entry), put right after the start-of-image marker.
QByteArray WithOrientation(const QByteArray& jpeg, int orientation)
{
    const char exif[] = { '\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0,
        8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0, 0, 0, 0, 0 };
    return jpeg.left(2) + QByteArray(exif, sizeof exif) + jpeg.mid(2);
}

// How far two pictures of one size are apart: the mean and the largest difference of
// any colour channel.
struct Difference {
    double mean = 256;
    int largest = 256;
};

Difference Compare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return {};
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return { double(total) / (3.0 * a.width() * a.height()), LargestChannelDifference(a, b) };
}

// The area average of `source` at `size`, pixel by pixel as the overlap of each source
// pixel with each destination pixel: slow and plain, to check the fast one against.
QImage AreaAverage(const QImage& source, QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    const double rx = double(source.width()) / size.width();
    const double ry = double(source.height()) / size.height();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            double sum[3] = {};
            for (int sy = int(y * ry); sy < std::min(source.height(), int(std::ceil((y + 1) * ry)));
                 ++sy)
                for (int sx = int(x * rx);
                     sx < std::min(source.width(), int(std::ceil((x + 1) * rx))); ++sx) {
                    const double wx
                        = std::min(sx + 1.0, (x + 1) * rx) - std::max(double(sx), x * rx);
                    const double wy
                        = std::min(sy + 1.0, (y + 1) * ry) - std::max(double(sy), y * ry);
                    const QRgb p = source.pixel(sx, sy);
                    sum[0] += wx * wy * qRed(p);
                    sum[1] += wx * wy * qGreen(p);
                    sum[2] += wx * wy * qBlue(p);
                }
            out.setPixel(x, y,
                qRgb(int(std::lround(sum[0] / (rx * ry))), int(std::lround(sum[1] / (rx * ry))),
                    int(std::lround(sum[2] / (rx * ry)))));
        }
    return out;
}

// A buffer filled from an image, in memory whose giving back is counted.
int gReleases = 0;
void CountRelease(std::uint32_t* pixels)
{
    ++gReleases;
    delete[] pixels;
}

bool AdoptCopy(BackBuffer& buffer, const QImage& image)
{
    const std::size_t count = std::size_t(image.width()) * std::size_t(image.height());
    auto* pixels = new std::uint32_t[count];
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels + std::size_t(y) * std::size_t(image.width()), image.constScanLine(y),
            std::size_t(image.width()) * 4);
    return buffer.Adopt(pixels, image.width(), image.height(), CountRelease);
}

} // namespace

class SizedDecodingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The smallest of 1/8, 1/4, 1/2 and 1/1 whose sides both reach the fitted size, the
    // view taken as the user sees the picture: turned for Exif orientations 5 to 8.
    void jpegScaleIsTheSmallestThatCoversTheView_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("decoded");
        const QSize camera(6000, 4000);
        QTest::newRow("camera, wide view") << camera << 1 << QSize(1100, 750) << QSize(1500, 1000);
        QTest::newRow("camera, tall view") << camera << 1 << QSize(750, 1100) << QSize(750, 500);
        QTest::newRow("portrait camera")
            << QSize(4000, 6000) << 1 << QSize(1100, 750) << QSize(500, 750);
        QTest::newRow("turned clockwise") << camera << 6 << QSize(1100, 750) << QSize(750, 500);
        QTest::newRow("transposed, tall view")
            << camera << 5 << QSize(750, 1100) << QSize(1500, 1000);
        QTest::newRow("mirrored only, tall view")
            << camera << 2 << QSize(750, 1100) << QSize(750, 500);
        QTest::newRow("half exactly covers")
            << camera << 1 << QSize(3000, 2000) << QSize(3000, 2000);
        QTest::newRow("a pixel more than half") << camera << 1 << QSize(3001, 2001) << camera;
        QTest::newRow("odd sides round up")
            << QSize(6001, 4001) << 1 << QSize(751, 500) << QSize(751, 501);
        QTest::newRow("small picture, enlarged")
            << QSize(640, 480) << 1 << QSize(1100, 750) << QSize(640, 480);
        QTest::newRow("no view: full size") << camera << 6 << QSize() << camera;
        QTest::newRow("a sliver") << QSize(20000, 10) << 1 << QSize(1100, 750) << QSize(2500, 2);
        QTest::newRow("too thin to show")
            << QSize(60000, 4) << 1 << QSize(1100, 750) << QSize(60000, 4);
    }
    void jpegScaleIsTheSmallestThatCoversTheView()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(QSize, view);
        QFETCH(QSize, decoded);
        QCOMPARE(JpegDecoder::DecodedSize(stored, ViewCover::ForOrientation(view, orientation)),
            decoded);
    }

    // Files decoded for a view arrive upright at a size that covers it, in memory of
    // that size, and look like the whole picture reduced to it.
    void picturesArriveAtTheSizeTheyAreShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("shown"); // the picture's size as it arrives, upright
        // Every picture is 960 x 640 as stored.
        QTest::newRow("jpeg, no view") << "jpg" << 1 << QSize() << QSize(960, 640);
        QTest::newRow("jpeg at 1/8") << "jpg" << 1 << QSize(110, 75) << QSize(120, 80);
        QTest::newRow("jpeg at 1/4") << "jpg" << 1 << QSize(220, 150) << QSize(240, 160);
        QTest::newRow("jpeg at 1/2") << "jpg" << 1 << QSize(300, 300) << QSize(480, 320);
        QTest::newRow("jpeg, larger view") << "jpg" << 1 << QSize(1920, 1080) << QSize(960, 640);
        // Upright it is 640 x 960: fitted 150 x 225, so 1/4 covers it; as stored it would
        // be fitted 330 x 220 and take 1/2.
        QTest::newRow("jpeg turned clockwise") << "jpg" << 6 << QSize(330, 225) << QSize(160, 240);
        QTest::newRow("jpeg upside down") << "jpg" << 3 << QSize(330, 225) << QSize(480, 320);
        QTest::newRow("jpeg turned anticlockwise, tall view")
            << "jpg" << 8 << QSize(75, 110) << QSize(80, 120);
        QTest::newRow("cmyk jpeg through Qt") << "cmyk" << 1 << QSize(110, 75) << QSize(110, 73);
        QTest::newRow("bmp through Qt") << "bmp" << 1 << QSize(110, 75) << QSize(110, 73);
        QTest::newRow("bmp, no view") << "bmp" << 1 << QSize() << QSize(960, 640);
        QTest::newRow("png through the plug-in") << "png" << 1 << QSize(110, 75) << QSize(110, 73);
        QTest::newRow("png, larger view") << "png" << 1 << QSize(2000, 2000) << QSize(960, 640);
    }
    void picturesArriveAtTheSizeTheyAreShown()
    {
        QFETCH(QString, format);
        QFETCH(int, orientation);
        QFETCH(QSize, view);
        QFETCH(QSize, shown);
        Sandbox files;
        const QImage picture = Shaded(960, 640);
        QByteArray bytes;
        if (format == "cmyk")
            bytes = CmykJpeg(960, 640, { 10, 120, 200, 30 });
        else if (format == "jpg")
            bytes = WithOrientation(Encode(picture, "jpg", 95), orientation);
        else
            bytes = Encode(picture, qPrintable(format));
        const QString path = files.FilePath("picture." + (format == "cmyk" ? "jpg" : format));
        files.Write(QFileInfo(path).fileName(), bytes);
        ImagePlugins plugins;
        plugins.Add(QStringLiteral(VORN_TEST_PNG_PLUGIN), { ".png" });
        PictureDecoder decoder(plugins);

        BackBuffer whole;
        QCOMPARE(decoder.Decode(path, whole), DecodeOutcome::Decoded);
        BackBuffer sized;
        QCOMPARE(decoder.Decode(path, sized, nullptr, view), DecodeOutcome::Decoded);
        QCOMPARE(QSize(sized.Width(), sized.Height()), shown);
        QCOMPARE(sized.CapacityBytes(), std::size_t(shown.width() * shown.height()) * 4);
        // Reduced or not, it knows the size the picture has upright, which zooms count from.
        const QSize upright = orientation >= 5 ? QSize(640, 960) : QSize(960, 640);
        QCOMPARE(sized.StoredSize(), upright);
        QCOMPARE(whole.StoredSize(), upright);

        // libjpeg averages whole 8 x 8 blocks and Qt and the box filter average exact
        // areas; the JPEG's chroma, sampled at half size, is what differs most.
        const QImage reduced
            = whole.Image().scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference difference = Compare(sized.Image(), reduced);
        QVERIFY2(difference.mean < 1 && difference.largest <= 5,
            qPrintable(QStringLiteral("mean %1, largest %2")
                           .arg(difference.mean)
                           .arg(difference.largest)));
    }

    // The box filter against the plain area integral, with sides that divide evenly
    // and sides that do not, down to a single pixel.
    void averagingDownTakesEachAreaByItsShare_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("by 3") << QSize(9, 6) << QSize(3, 2);
        QTest::newRow("by 2.5") << QSize(5, 5) << QSize(2, 2);
        QTest::newRow("unequal ratios") << QSize(37, 23) << QSize(10, 7);
        QTest::newRow("rows only") << QSize(12, 40) << QSize(12, 3);
        QTest::newRow("to one pixel") << QSize(17, 13) << QSize(1, 1);
        QTest::newRow("a long row") << QSize(1000, 1) << QSize(3, 1);
        // More whole rows than a 16-bit sum holds at once.
        QTest::newRow("600 rows into 1") << QSize(2, 600) << QSize(1, 1);
    }
    void averagingDownTakesEachAreaByItsShare()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QImage source(from, QImage::Format_RGB32);
        QRandomGenerator random(from.width() * 1000 + from.height());
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x)
                source.setPixel(x, y, 0xFF000000U | (random.generate() & 0xFFFFFFU));
        if (from.height() == 600)
            source.fill(qRgb(255, 255, 255)); // the largest sums
        QImage reduced(to, QImage::Format_RGB32);
        AverageDown(reinterpret_cast<const std::uint32_t*>(source.constBits()), from.width(),
            from.height(), reinterpret_cast<std::uint32_t*>(reduced.bits()), to.width(),
            to.height());
        QVERIFY(LargestChannelDifference(reduced, AreaAverage(source, to)) <= 1);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                QCOMPARE(qAlpha(reduced.pixel(x, y)), 255);
    }

    // A large picture reduced for the view gives its memory back, whoever's it was; one
    // already small enough keeps its buffer as it is.
    void scalingDownGivesTheLargeMemoryBack()
    {
        const QImage picture = Shaded(600, 400);
        gReleases = 0;
        BackBuffer buffer;
        QVERIFY(AdoptCopy(buffer, picture));
        QVERIFY(ScaleDown(buffer, ViewCover(QSize(110, 75), false)));
        QCOMPARE(gReleases, 1);
        QCOMPARE(QSize(buffer.Width(), buffer.Height()), QSize(110, 73));
        QCOMPARE(buffer.CapacityBytes(), std::size_t(110 * 73 * 4));
        // Stored on its side, it stands 400 x 600 in the view: 50 x 75, so 75 x 50 as stored.
        QVERIFY(AdoptCopy(buffer, picture));
        QVERIFY(ScaleDown(buffer, ViewCover(QSize(110, 75), true)));
        QCOMPARE(QSize(buffer.Width(), buffer.Height()), QSize(75, 50));

        for (const QSize view : { QSize(600, 400), QSize(2000, 900), QSize() }) {
            QVERIFY(AdoptCopy(buffer, picture));
            const std::uint32_t* pixels = buffer.Pixels();
            QVERIFY(!ScaleDown(buffer, ViewCover(view, false)));
            QCOMPARE(buffer.Pixels(), pixels);
            QCOMPARE(buffer.Width(), 600);
        }
    }

    // Asked to, a buffer holds only what its picture needs, at each new picture or at
    // once; by default it keeps the largest for the next.
    void buffersCanHoldOnlyWhatThePictureNeeds()
    {
        BackBuffer keeping;
        QVERIFY(keeping.Allocate(400, 300) != nullptr);
        QVERIFY(keeping.Allocate(10, 10) != nullptr);
        QCOMPARE(keeping.CapacityBytes(), std::size_t(400 * 300 * 4));
        keeping.Pixels()[99] = 0xFF123456;
        QVERIFY(keeping.ShrinkToFit());
        QCOMPARE(keeping.CapacityBytes(), std::size_t(10 * 10 * 4));
        QCOMPARE(keeping.Pixels()[99], 0xFF123456U);
        keeping.Clear();
        QVERIFY(keeping.ShrinkToFit());
        QCOMPARE(keeping.CapacityBytes(), std::size_t(0));

        BackBuffer fitting;
        fitting.SetKeepsSpareMemory(false);
        QVERIFY(fitting.Allocate(400, 300) != nullptr);
        const std::uint32_t* turned = fitting.Allocate(300, 400);
        QVERIFY(fitting.Allocate(10, 10) != nullptr);
        QCOMPARE(fitting.CapacityBytes(), std::size_t(10 * 10 * 4));
        // The same number of pixels, as a picture turned upright, needs no new memory.
        QVERIFY(turned != nullptr);
        QVERIFY(fitting.Allocate(400, 300) != nullptr);
        QCOMPARE(fitting.CapacityBytes(), std::size_t(400 * 300 * 4));
        QCOMPARE(fitting.Allocate(300, 400), fitting.Pixels());
        QCOMPARE(fitting.CapacityBytes(), std::size_t(400 * 300 * 4));
    }

    // The decoder's file buffer is kept for the next picture when it is small, and
    // given back after a large file, whether or not that decoded.
    void theFileBufferIsKeptOnlyWhenSmall()
    {
        Sandbox files;
        files.Write("small.bmp", Encode(Shaded(64, 48), "bmp"));
        files.Write("large.bmp", QByteArray(PictureDecoder::kKeptFileBytes + 1, 'B'));
        ImagePlugins none;
        PictureDecoder decoder(none);
        BackBuffer picture;
        QCOMPARE(decoder.Decode(files.FilePath("small.bmp"), picture), DecodeOutcome::Decoded);
        const qsizetype kept = decoder.FileBufferBytes();
        QVERIFY(kept >= files.Read("small.bmp").size());
        QCOMPARE(decoder.Decode(files.FilePath("large.bmp"), picture), DecodeOutcome::Failed);
        QCOMPARE(decoder.FileBufferBytes(), 0);
        QCOMPARE(decoder.Decode(files.FilePath("small.bmp"), picture), DecodeOutcome::Decoded);
        QCOMPARE(decoder.FileBufferBytes(), kept);
    }
};

QTEST_GUILESS_MAIN(SizedDecodingTest)
#include "tst_sized_decoding.moc"
