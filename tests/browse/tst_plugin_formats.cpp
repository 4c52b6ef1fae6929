#include "decode/BackBuffer.h"
#include "decode/ImagePlugins.h"
#include "browse/PicturePipeline.h"
#include "support/TestDng.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <tiffio.h>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

// The program's own plug-ins, tried as at start-up.
const ImagePlugins& Installed()
{
    static ImagePlugins plugins;
    static bool loaded = false;
    if (!loaded) {
        plugins.LoadFolder(QStringLiteral(VORN_PLUGIN_DIR), QStringLiteral(VORN_PLUGIN_CHECK));
        loaded = true;
    }
    return plugins;
}

// Decodes as the program does: in a confined decoder helper that loaded the plug-ins.
DecodeOutcome DecodeInHelper(const QString& path, BackBuffer& picture)
{
    static PicturePipeline* pipeline = [] {
        auto* made = new PicturePipeline; // lives as long as the test
        DecoderPool::Settings settings;
        settings.Program = QStringLiteral(VORN_DECODER_PROGRAM);
        for (const auto& plugin : Installed().All())
            settings.Plugins.emplace_back(plugin->LibraryPath(), plugin->Extensions());
        made->StartDecoders(std::move(settings));
        return made;
    }();
    std::optional<PictureKey> key;
    if (const auto ready = pipeline->TakeIfReady(path, picture, key))
        return *ready;
    pipeline->WaitUntilIdle();
    return pipeline->TakeIfReady(path, picture, key, false).value_or(DecodeOutcome::Abandoned);
}

// Runs a Debian tool; false, with the reason, when it is missing or fails.
bool Tool(const QStringList& command, QString& why)
{
    const QString program = QStandardPaths::findExecutable(command.first(), { "/usr/bin" });
    if (program.isEmpty()) {
        why = command.first() + " is not installed";
        return false;
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, command.mid(1));
    if (!run.waitForFinished(60000) || run.exitCode() != 0) {
        why = command.join(' ') + ": " + QString::fromLocal8Bit(run.readAll());
        return false;
    }
    return true;
}

int Distance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)) });
}

// A grey TIFF of 16 x 150 whose row y has the level y, LZW-compressed in strips of
// `rows` rows, or in tiles of 16 x 16 when `rows` is 0.
bool WriteGradientTiff(const QString& path, int rows)
{
    constexpr int kWidth = 16, kHeight = 150, kTile = 16;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    bool written = true;
    if (rows > 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
        std::vector<std::uint8_t> row(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            row.assign(kWidth, std::uint8_t(y));
            written = written && TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) == 1;
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
        std::vector<std::uint8_t> tile(kTile * kTile);
        for (int top = 0; top < kHeight; top += kTile) {
            for (int y = 0; y < kTile; ++y)
                std::fill_n(tile.begin() + y * kTile, kTile, std::uint8_t(top + y));
            written = written && TIFFWriteTile(tiff, tile.data(), 0, std::uint32_t(top), 0, 0) > 0;
        }
    }
    written = TIFFWriteDirectory(tiff) == 1 && written;
    TIFFClose(tiff);
    return written;
}

} // namespace

// Every format a plug-in reads, from files made by the usual tools: the picture's size
// and a pixel of each part (64 x 48, or that scaled: red on the left, blue on the right,
// a green band along the top); a file cut short fails without harm.
class PluginFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(Installed().Problems(), QStringList {}); }

    // The desktop entry offers the program for exactly the types of file it reads, by
    // the names the desktop's MIME database gives them (an extension the database has
    // no type for, such as .jfif, is found by its content as another), and for folders.
    void theDesktopEntryOffersEveryTypeRead()
    {
        QMimeDatabase database;
        QStringList read { QStringLiteral("inode/directory") };
        const PictureFormats formats = Installed().Formats();
        for (const QString& extension : formats.Extensions()) {
            for (const QMimeType& type : database.mimeTypesForFileName(u'x' + extension))
                read << type.name();
        }
        read.removeDuplicates();
        read.sort();

        QFile entry(QStringLiteral(VORN_DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList offered;
        for (const QByteArray& line : entry.readAll().split('\n')) {
            if (line.startsWith("MimeType="))
                offered = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
        }
        offered.sort();
        QCOMPARE(offered, read);
        QVERIFY(read.contains(QStringLiteral("image/x-canon-cr3")));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("make"); // %1 the source PNG, %2 the file
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QRgb>("red");
        QTest::addColumn<QRgb>("blue");
        QTest::addColumn<QRgb>("green");
        const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
        // ImageMagick's grey is the luma of Rec. 709.
        const QRgb redGrey = qRgb(54, 54, 54), blueGrey = qRgb(18, 18, 18),
                   greenGrey = qRgb(182, 182, 182);
        const QSize kSmall(64, 48), kLarge(3000, 2000);
        QTest::newRow("WebP lossy")
            << "a.webp" << QStringList { "cwebp", "-quiet", "-q", "90", "%1", "-o", "%2" } << kSmall
            << 24 << red << blue << green;
        QTest::newRow("WebP lossless")
            << "b.webp" << QStringList { "cwebp", "-quiet", "-lossless", "%1", "-o", "%2" }
            << kSmall << 0 << red << blue << green;
        QTest::newRow("TIFF 8-bit RGB")
            << "a.tif" << QStringList { "convert", "%1", "-depth", "8", "%2" } << kSmall << 0 << red
            << blue << green;
        QTest::newRow("TIFF 16-bit RGB, compressed")
            << "b.tiff" << QStringList { "convert", "%1", "-depth", "16", "-compress", "zip", "%2" }
            << kSmall << 1 << red << blue << green;
        QTest::newRow("TIFF grey")
            << "c.tif" << QStringList { "convert", "%1", "-colorspace", "gray", "%2" } << kSmall
            << 24 << redGrey << blueGrey << greenGrey;
        QTest::newRow("TIFF palette")
            << "d.tif" << QStringList { "convert", "%1", "-type", "palette", "%2" } << kSmall << 0
            << red << blue << green;
        QTest::newRow("TIFF CMYK")
            << "e.tif" << QStringList { "convert", "%1", "-colorspace", "cmyk", "%2" } << kSmall
            << 8 << red << blue << green;
        // Stored bottom row first, or lying on its side, as the orientation tag says.
        QTest::newRow("TIFF with alpha, stored upside down")
            << "f.tif"
            << QStringList { "convert", "%1", "-alpha", "on", "-flip", "-orient", "bottom-left",
                   "%2" }
            << kSmall << 0 << red << blue << green;
        QTest::newRow("TIFF on its side")
            << "g.tif"
            << QStringList { "convert", "%1", "-rotate", "-90", "-orient", "right-top", "%2" }
            << kSmall << 0 << red << blue << green;
        // One strip or many tiles, each read once: scaled up so that the strip is larger
        // than libtiff's reader takes whole, and the tiles do not fit the picture evenly.
        QTest::newRow("TIFF in a single strip")
            << "h.tif"
            << QStringList { "convert", "%1", "-scale", "3000x2000!", "-compress", "zip", "-define",
                   "tiff:rows-per-strip=2000", "%2" }
            << kLarge << 0 << red << blue << green;
        QTest::newRow("TIFF in tiles")
            << "i.tif"
            << QStringList { "convert", "%1", "-scale", "3000x2000!", "-compress", "zip", "-define",
                   "tiff:tile-geometry=256x256", "%2" }
            << kLarge << 0 << red << blue << green;
        QTest::newRow("TIFF with its colours in planes")
            << "j.tif" << QStringList { "convert", "%1", "-interlace", "plane", "%2" } << kSmall
            << 0 << red << blue << green;
        // Half transparent, over the grey that stands for transparency.
        QTest::newRow("TIFF half transparent")
            << "k.tif"
            << QStringList { "convert", "%1", "-alpha", "set", "-channel", "A", "-evaluate", "set",
                   "50%", "+channel", "%2" }
            << kSmall << 1 << qRgb(191, 64, 64) << qRgb(64, 64, 191) << qRgb(64, 191, 64);
        QTest::newRow("HEIC") << "a.heic"
                              << QStringList { "heif-enc", "-q", "90", "%1", "-o", "%2" } << kSmall
                              << 40 << red << blue << green;
        QTest::newRow("AVIF") << "b.avif"
                              << QStringList { "heif-enc", "-q", "90", "%1", "-o", "%2" } << kSmall
                              << 40 << red << blue << green;
        QTest::newRow("WebP animated")
            << "c.webp" << QStringList { "img2webp", "-lossless", "%1", "%1", "-o", "%2" } << kSmall
            << 0 << red << blue << green;
    }
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, make);
        QFETCH(QSize, size);
        QFETCH(int, tolerance);
        Sandbox box;
        QString why;
        const QString source = box.FilePath("source.png");
        if (!Tool({ "convert", "-size", "32x48", "xc:#ff0000", "xc:#0000ff", "+append", "-fill",
                      "#00ff00", "-draw", "rectangle 0,0 63,7", "PNG24:" + source },
                why))
            QSKIP(qPrintable(why));
        const QString file = box.FilePath(name);
        for (QString& part : make)
            part = part.replace("%1", source).replace("%2", file);
        if (!Tool(make, why))
            QSKIP(qPrintable(why));

        // Decoded as the program does it, in a confined helper, turned as the file says.
        BackBuffer picture;
        QCOMPARE(DecodeInHelper(file, picture), DecodeOutcome::Decoded);
        QCOMPARE(QSize(picture.Width(), picture.Height()), size);
        const QImage shown = picture.Image();
        // A point of the 64 x 48 source, where it lies in the picture.
        const auto at = [&shown, &size](int x, int y) {
            return shown.pixel(x * size.width() / 64, y * size.height() / 48);
        };
        QFETCH(QRgb, red);
        QFETCH(QRgb, blue);
        QFETCH(QRgb, green);
        QVERIFY(Distance(at(8, 24), red) <= tolerance);
        QVERIFY(Distance(at(56, 24), blue) <= tolerance);
        QVERIFY(Distance(at(32, 2), green) <= tolerance); // the top stays on top
        QVERIFY(Distance(at(63, 47), blue) <= tolerance); // down to the last row

        // Cut short: refused, whatever part is missing.
        QFile whole(file);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        box.Write("cut-" + name, bytes.left(bytes.size() / 2));
        BackBuffer cut;
        ImagePlugin* reader = Installed().For(box.FilePath("cut-" + name));
        QVERIFY(reader == nullptr || reader->LoadPicture(box.FilePath("cut-" + name), cut) != 0);
    }

    // A TIFF is decoded in bands between questions to the host; every row lands in its
    // place however the file divides its rows, a single strip for the whole picture
    // included.
    void aTiffComesWholeHoweverItsRowsAreStored_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a row a strip") << 1;
        QTest::newRow("strips across bands") << 5;
        QTest::newRow("one strip") << 150;
        QTest::newRow("tiles") << 0;
    }

    void aTiffComesWholeHoweverItsRowsAreStored()
    {
        QFETCH(int, rows);
        Sandbox box;
        const QString file = box.FilePath("gradient.tif");
        QVERIFY(WriteGradientTiff(file, rows));
        BackBuffer picture;
        QCOMPARE(DecodeInHelper(file, picture), DecodeOutcome::Decoded);
        QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(16, 150));
        const QImage shown = picture.Image();
        for (int y = 0; y < 150; ++y)
            QCOMPARE(shown.pixel(y % 16, y), qRgb(y, y, y));
    }

    // A RAW file shows the camera's preview; one without a preview shows its sensor's
    // data at half size. The way the camera was held comes with either.
    void rawFilesShowTheirPreview()
    {
        Sandbox box;
        QImage preview(64, 48, QImage::Format_RGB32);
        preview.fill(qRgb(255, 0, 0));
        for (int y = 0; y < 48; ++y)
            for (int x = 32; x < 64; ++x)
                preview.setPixel(x, y, qRgb(0, 0, 255));
        const QString withPreview = box.FilePath("with.dng");
        const QString without = box.FilePath("without.DNG");
        QVERIFY(WriteTestDng(withPreview, &preview, 6));
        QVERIFY(WriteTestDng(without, nullptr));

        ImagePlugin* plugin = Installed().For(withPreview);
        QVERIFY(plugin != nullptr);
        BackBuffer picture;
        int orientation = 0;
        QCOMPARE(
            plugin->LoadPicture(withPreview, picture, nullptr, &orientation),
            0);
        QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(64, 48));
        QCOMPARE(picture.Image().pixel(8, 24), qRgb(255, 0, 0));
        QCOMPARE(picture.Image().pixel(56, 24), qRgb(0, 0, 255));
        QCOMPARE(orientation, 6);

        QVERIFY(Installed().For(without) == plugin);
        QCOMPARE(
            plugin->LoadPicture(without, picture, nullptr, &orientation), 0);
        QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(64, 48));
        QCOMPARE(orientation, 1);

        box.Write("cut.nef", QByteArray(100, 'x'));
        QVERIFY(plugin->LoadPicture(box.FilePath("cut.nef"), picture) != 0);
    }
};

QTEST_GUILESS_MAIN(PluginFormatsTest)
#include "tst_plugin_formats.moc"
