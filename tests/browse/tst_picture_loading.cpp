#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "decode/BackBuffer.h"
#include "decode/DibConversion.h"
#include "decode/ImagePlugins.h"
#include "support/BrowsingFixture.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <grp.h>
#include <png.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A program whose base folder holds the real PNG plug-in (or a stand-in for it), with
// pictures written into a folder of their own.
struct Loading : BrowsingFixture {
    // The plug-in file must be in place before LoadPlugins reads the folder. Passing other bytes
    // gives a program whose PNG plug-in is unusable. The view gets a fixed size and is cleared, so
    // tests start from a known picture area.
    explicit Loading(const QByteArray& plugin = PluginBytes())
    {
        base.MakeFolder("dll");
        base.Write("dll/ifPNG.spi", plugin);
        problems = browser.LoadPlugins(QStringLiteral(VORN_PLUGIN_CHECK));
        browser.Display().Resize(QSize(64, 48));
        browser.Display().Clear();
    }

    QStringList problems;

    // Static, because a constructor's default argument cannot use the object being built. If the
    // plug-in cannot be read the result is empty, and the fixture then installs an empty plug-in.
    static QByteArray PluginBytes()
    {
        QFile plugin(QStringLiteral(VORN_TEST_PNG_PLUGIN));
        return plugin.open(QIODevice::ReadOnly) ? plugin.readAll() : QByteArray();
    }

    QString Picture(const QString& name, const QByteArray& bytes) const
    {
        base.Write(name, bytes);
        return base.FilePath(name);
    }

    // Loads a picture that must fail, over one that loaded: the good picture leaves the
    // view, which says that this one cannot be shown and why; the file stays current,
    // so it can still be sorted away.
    void ExpectFailedLoad(const QString& path)
    {
        // A good picture goes first so that the failing load has something to clear away. A check
        // that fails in this helper returns only from the helper: the test is marked as failed,
        // but its caller runs on.
        browser.LoadImage(Picture("good.bmp", Encode(Gradient(8, 8), "bmp")));
        QVERIFY(browser.WaitForPicture());
        QVERIFY(context.State.PictureLoaded);
        QVERIFY(browser.Display().Notice().isEmpty());
        browser.LoadImage(path);
        // WaitForPicture reports that the load has ended, not that it succeeded; it is true here
        // for a picture that cannot be decoded.
        QVERIFY(browser.WaitForPicture());
        QVERIFY(context.State.PictureLoaded);
        QVERIFY(browser.Picture1().IsEmpty());
        QImage background(browser.Display().Size(), QImage::Format_RGB32);
        background.fill(PictureView::Background());
        // The view's image is plain background while the notice holds text, so the notice is kept
        // apart from the pixels.
        QCOMPARE(browser.Display().Image(), background);
        // The notice is a fixed first line, then the file's name, then the reason. Only the
        // beginning is compared, since the reason differs from one kind of damage to another.
        QVERIFY(browser.Display().Notice().startsWith(
            QStringLiteral("この画像は表示できません\n") + QFileInfo(path).fileName() + u'\n'));
        QVERIFY(prompts.messages.isEmpty());

        // Switching the display mode and resizing draw again: the notice stays.
        context.Options.CurrentFullMode = !context.Options.CurrentFullMode;
        browser.DrawPicture(0);
        browser.Display().Resize(QSize(80, 60));
        browser.DrawPicture(1);
        QVERIFY(!browser.Display().Notice().isEmpty());
        // (70, 50) lies outside the old 64 x 48 view and inside the new 80 x 60 one, so it shows
        // that the added area was painted too.
        QCOMPARE(browser.Display().Image().pixel(70, 50), PictureView::Background());
    }

    MainWindowState& state = context.State;
};

// The deep copy keeps the pixels when the buffer, which reuses its memory, takes another picture.
QImage Decoded(const BackBuffer& buffer)
{
    return buffer.Image().copy();
}

} // namespace

class PictureLoadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aJpegLoadsAtItsOwnSize()
    {
        Loading l;
        const QImage original = Gradient(64, 48);
        const QString path = l.Picture("a.jpg", Encode(original, "jpg"));
        // Set to values that a load must reset: a new picture starts unpanned and without the copy
        // mark.
        l.state.PanX = -30;
        l.state.PanY = -4;
        l.state.JustCopied = true;
        l.browser.LoadImage(path);
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded);
        QCOMPARE(l.browser.Picture1().Width(), 64);
        QCOMPARE(l.browser.Picture1().Height(), 48);
        QCOMPARE(l.state.PanX, 0);
        QCOMPARE(l.state.PanY, 0);
        QCOMPARE(l.state.JustCopied, false);
        // JPEG is lossy, so the reference is Qt's decoding of the same file, not the original
        // drawing. One level per channel is allowed, as two decoders may round differently.
        QVERIFY(LargestChannelDifference(Decoded(l.browser.Picture1()),
                    QImage(path).convertToFormat(QImage::Format_RGB32))
            <= 1);
        QVERIFY(l.window.refreshes > 0);
    }

    void bmpAndGifLoadThroughQt()
    {
        Loading l;
        const QImage original = Gradient(13, 5);
        l.browser.LoadImage(l.Picture("a.bmp", Encode(original, "bmp")));
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded);
        // BMP keeps the pixels as they are, so here equality is exact.
        QCOMPARE(Decoded(l.browser.Picture1()), original);

        l.browser.LoadImage(l.Picture("red.gif", RedPixelGif()));
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded);
        QCOMPARE(l.browser.Picture1().Image().pixel(0, 0), qRgb(255, 0, 0));
    }

    // Every PNG colour type and bit depth, plain and interlaced, decodes through the
    // plug-in as Qt's own reader sees it: exactly for 8-bit opaque pictures, within
    // one level where 16-bit channels are reduced or transparency is laid over grey.
    void everyKindOfPngMatchesQtsReader_data()
    {
        QTest::addColumn<int>("colorType");
        QTest::addColumn<int>("bitDepth");
        QTest::addColumn<bool>("transparency");
        // The bit depths that PNG allows for each colour type.
        const struct {
            int type;
            std::initializer_list<int> depths;
        } kinds[] = { { PNG_COLOR_TYPE_GRAY, { 1, 2, 4, 8, 16 } },
            { PNG_COLOR_TYPE_RGB, { 8, 16 } }, { PNG_COLOR_TYPE_PALETTE, { 1, 2, 4, 8 } },
            { PNG_COLOR_TYPE_GRAY_ALPHA, { 8, 16 } }, { PNG_COLOR_TYPE_RGB_ALPHA, { 8, 16 } } };
        for (const auto& kind : kinds) {
            for (const int depth : kind.depths) {
                // A tRNS chunk is not allowed where the pixels carry their own alpha channel, so
                // those types get no such row. That makes 11 x 2 + 4 = 26 rows, and each is read
                // plain and interlaced.
                const bool canKey = (kind.type & PNG_COLOR_MASK_ALPHA) == 0;
                for (const bool trns : { false, true }) {
                    if (trns && !canKey)
                        continue;
                    QTest::addRow("type %d, %d bits%s", kind.type, depth, trns ? ", tRNS" : "")
                        << kind.type << depth << trns;
                }
            }
        }
    }
    void everyKindOfPngMatchesQtsReader()
    {
        QFETCH(int, colorType);
        QFETCH(int, bitDepth);
        QFETCH(bool, transparency);
        Loading l;
        for (const bool interlaced : { false, true }) {
            const QString path = l.base.FilePath(interlaced ? "i.png" : "p.png");
            // 19 x 7 does not fill whole 8 x 8 interlacing blocks, and at 1 bit a row of 19 pixels
            // ends inside its third byte, so unfinished blocks and bytes are covered as well.
            QVERIFY(WriteTestPng(path, { colorType, bitDepth, interlaced, transparency, 19, 7 }));
            l.browser.LoadImage(path);
            QVERIFY(l.browser.WaitForPicture());
            QVERIFY(!l.browser.Picture1().IsEmpty());
            // Qt's picture still has its transparency, while the buffer has none, so the reference
            // is laid over the same grey before the two are compared.
            QImage expected = FlattenedLikeTheProgram(QImage(path));
            if (colorType == PNG_COLOR_TYPE_RGB && bitDepth == 16 && transparency) {
                // Qt 6.4 shifts the channels of 16-bit RGB with a transparent colour, so
                // the reference is the same picture without it, its keyed pixel grey.
                const QString twin = l.base.FilePath("twin.png");
                QVERIFY(WriteTestPng(twin, { colorType, bitDepth, interlaced, false, 19, 7 }));
                expected = FlattenedLikeTheProgram(QImage(twin));
                const int grey = spi::kTransparencyBackground;
                // The keyed pixel is the one at the top left. Being fully transparent, it shows
                // the background and nothing of its own colour.
                expected.setPixel(0, 0, qRgb(grey, grey, grey));
            }
            // The tolerance covers rounding: a 16-bit 0x12FF becomes 18 when the low byte is cut
            // off and 19 when it is scaled to 8 bits. An 8-bit palette picture without tRNS
            // involves no such step and must match exactly.
            const bool exact
                = bitDepth <= 8 && !transparency && (colorType & PNG_COLOR_MASK_ALPHA) == 0;
            const int difference
                = LargestChannelDifference(Decoded(l.browser.Picture1()), expected);
            QVERIFY2(difference <= (exact ? 0 : 1), qPrintable(QString::number(difference)));
        }
    }

    void aPngLoadsAtItsHeadersSize()
    {
        Loading l;
        const QString path = l.base.FilePath("PHOTO.PNG"); // upper case, as on disk
        // Much larger than the 64 x 48 view: the buffer must have the file's size, not the view's.
        QVERIFY(WriteTestPng(path, { PNG_COLOR_TYPE_RGB, 8, false, false, 640, 480 }));
        l.browser.LoadImage(path);
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded);
        QCOMPARE(l.browser.Picture1().Width(), 640);
        QCOMPARE(l.browser.Picture1().Height(), 480);
    }

    // Damaged, truncated, mislabelled and absurd files fail to load: no picture, the
    // view as it was, no message, no crash.
    void brokenFilesFailQuietly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The damaged files are cut from valid ones, so their first bytes are right and decoding
        // has to find the fault further on.
        const QByteArray jpeg = Encode(Gradient(64, 48), "jpg");
        const QByteArray bmp = Encode(Gradient(64, 48), "bmp");
        QTest::newRow("jpeg cut in half") << "a.jpg" << jpeg.left(jpeg.size() / 2);
        QTest::newRow("jpeg header only") << "b.jpg" << jpeg.left(20);
        QTest::newRow("jpeg noise")
            << "c.jpg" << QByteArray("\xFF\xD8\xFF") + QByteArray(500, '\x5A');
        QTest::newRow("empty jpeg") << "d.jpg" << QByteArray();
        QTest::newRow("text named jpg") << "e.jpg" << QByteArray("not a picture");
        QTest::newRow("bmp cut short") << "a.bmp" << bmp.left(80);
        // In a BMP the width is at byte 18, the height at 22 and the bit count at 28. With 32 bits
        // a row would take 2147483647 x 4 = 8589934588 bytes, which no 32-bit number holds, so the
        // size has to be reckoned in a wider type or checked first.
        QByteArray overflowing = bmp.left(71);
        qToLittleEndian<qint32>(0x7FFFFFFF, overflowing.data() + 18); // width
        qToLittleEndian<qint32>(0x7FFFFFFF, overflowing.data() + 22); // height
        qToLittleEndian<quint16>(32, overflowing.data() + 28); // bits
        QTest::newRow("bmp whose size overflows") << "c.bmp" << overflowing;
        // 14 bytes of file header and 40 of bitmap header, with no pixel behind them. The claimed
        // 200000 x 200000 would need 160 GB at four bytes a pixel.
        QByteArray huge = bmp.left(54);
        qToLittleEndian<qint32>(200000, huge.data() + 18); // width
        qToLittleEndian<qint32>(200000, huge.data() + 22); // height
        QTest::newRow("bmp claiming 40 gigapixels") << "b.bmp" << huge;
        QTest::newRow("gif cut short") << "a.gif" << RedPixelGif().left(15);
        // The length is given, so the array holds exactly the eight signature bytes. Both PNG rows
        // begin with the right signature; what follows it is what fails.
        QTest::newRow("png signature only") << "a.png" << QByteArray("\x89PNG\r\n\x1a\n", 8);
        QTest::newRow("png noise")
            << "b.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x11');
    }
    void brokenFilesFailQuietly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        Loading l;
        l.ExpectFailedLoad(l.Picture(name, bytes));
    }

    void truncatedAndOversizedPngsFail()
    {
        Loading l;
        const QString path = l.base.FilePath("whole.png");
        // Interlaced on purpose: a file cut at two thirds may already hold passes that span the
        // whole picture, yet a partly filled picture must not be shown.
        QVERIFY(WriteTestPng(path, { PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 300, 200 }));
        const QByteArray whole = l.base.Read("whole.png");
        l.ExpectFailedLoad(l.Picture("cut.png", whole.left(whole.size() * 2 / 3)));

        QByteArray corrupt = whole;
        // XOR with a mask that is not zero changes the byte whatever it was, while the file keeps
        // its length, so only its contents can give the damage away.
        corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
        l.ExpectFailedLoad(l.Picture("crc.png", corrupt));

        // A header that asks for 60,000 x 60,000 pixels is refused before any memory is.
        QByteArray bomb = whole;
        // PNG's width is at byte 16, after 8 bytes of signature, 4 of chunk length and 4 of chunk
        // type; the height follows at 20. Both are big-endian.
        qToBigEndian<quint32>(60000, bomb.data() + 16);
        qToBigEndian<quint32>(60000, bomb.data() + 20);
        l.ExpectFailedLoad(l.Picture("bomb.png", bomb));

        // A folder with a picture's name must end as a failed load like the others.
        l.base.MakeFolder("folder.jpg");
        l.ExpectFailedLoad(l.base.FilePath("folder.jpg"));
    }

    void aBrokenPluginMakesEveryPngFail()
    {
        // A genuine shared library that is no picture plug-in, so the second round fails later
        // than the first, whose bytes are no library at all.
        QFile zlib(QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1"));
        for (const QByteArray& plugin : { QByteArray("not a library"),
                 zlib.open(QIODevice::ReadOnly) ? zlib.readAll() : QByteArray() }) {
            Loading l(plugin);
            const QString path = l.base.FilePath("p.png");
            QVERIFY(WriteTestPng(path, { PNG_COLOR_TYPE_RGB, 8, false, false, 4, 4 }));
            l.ExpectFailedLoad(path);
        }
    }

    // A phone's picture stands as its Exif orientation says, with the option on; as
    // stored with it off. Quarters of a 16 x 8 JPEG: red, green over blue, white.
    void exifOrientationTurnsThePictureUpright_data()
    {
        // Two corners are enough: the four quarters differ in colour, so the eight orientations
        // give eight different pairs.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("topLeft"); // the quarters seen at the corners
        QTest::addColumn<QString>("topRight");
        QTest::newRow("1 as stored") << 1 << "red"
                                     << "green";
        QTest::newRow("2 mirrored") << 2 << "green"
                                    << "red";
        QTest::newRow("3 upside down") << 3 << "white"
                                       << "blue";
        QTest::newRow("4 mirrored upside down") << 4 << "blue"
                                                << "white";
        QTest::newRow("5 transposed") << 5 << "red"
                                      << "blue";
        // Traced: the picture is stored with red and green above blue and white. Turned clockwise,
        // the bottom left quarter, blue, comes to the top left, and red moves to the top right.
        QTest::newRow("6 turned clockwise") << 6 << "blue"
                                            << "red";
        QTest::newRow("7 transversed") << 7 << "white"
                                       << "green";
        QTest::newRow("8 turned anticlockwise") << 8 << "green"
                                                << "white";
    }
    void exifOrientationTurnsThePictureUpright()
    {
        QFETCH(int, orientation);
        QFETCH(QString, topLeft);
        QFETCH(QString, topRight);
        const QString exiftool = QStandardPaths::findExecutable("exiftool");
        if (exiftool.isEmpty())
            QSKIP("exiftool is not installed");
        QImage quarters(16, 8, QImage::Format_RGB32);
        // The three rectangles below cover all but the bottom right quarter, which stays white.
        quarters.fill(Qt::white);
        for (const auto& [rect, colour] : { std::pair { QRect(0, 0, 8, 4), Qt::red },
                 { QRect(8, 0, 8, 4), Qt::green }, { QRect(0, 4, 8, 4), Qt::blue } })
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    quarters.setPixel(x, y, QColor(colour).rgb());
        Loading l;
        const QString path = l.Picture("phone.jpg", Encode(quarters, "jpg"));
        // With -n exiftool takes the orientation as a number instead of a description, and
        // -overwrite_original leaves no backup copy in the folder. The comparison expects its exit
        // code to be 0.
        QCOMPARE(QProcess::execute(exiftool,
                     { "-q", "-n", "-overwrite_original",
                         QStringLiteral("-Orientation=%1").arg(orientation), path }),
            0);
        // JPEG shifts the colours a little, so a pixel is named after the closest of the four, by
        // the sum of the channel differences.
        auto nearest = [](QRgb pixel) {
            QString best;
            int bestDistance = INT_MAX;
            for (const char* name : { "red", "green", "blue", "white" }) {
                // The colour named "green" is (0, 128, 0), while Qt::green, used for the quarter,
                // is (0, 255, 0); that one is named "lime".
                const QColor c(name == QStringLiteral("green") ? "lime" : name);
                const int d = std::abs(qRed(pixel) - c.red()) + std::abs(qGreen(pixel) - c.green())
                    + std::abs(qBlue(pixel) - c.blue());
                if (d < bestDistance) {
                    bestDistance = d;
                    best = QString::fromLatin1(name);
                }
            }
            return best;
        };
        // The same file is loaded with the option on and then off. The second round must show red
        // and green on top, as stored, whatever the orientation says.
        for (const bool upright : { true, false }) {
            l.context.Options.ExifOrientation = upright ? 1 : 0;
            l.browser.LoadImage(path);
            QVERIFY(l.browser.WaitForPicture());
            const QImage shown = Decoded(l.browser.Picture1());
            // Orientations 5 to 8 swap the sides, so 16 x 8 becomes 8 x 16.
            const bool onItsSide = upright && orientation >= 5;
            QCOMPARE(shown.size(), onItsSide ? QSize(8, 16) : QSize(16, 8));
            // Sampled one pixel in from the corners, well inside a quarter.
            QCOMPARE(nearest(shown.pixel(1, 1)), upright ? topLeft : QStringLiteral("red"));
            QCOMPARE(nearest(shown.pixel(shown.width() - 2, 1)),
                upright ? topRight : QStringLiteral("green"));
        }
    }

    // Each plug-in is tried in a process of its own: one that crashes, talks nonsense or
    // starts a thread as it is loaded (which no decoder helper could confine) is named
    // and left out, one that refuses every file is kept and refuses it, and the PNG
    // plug-in goes on working beside them.
    void thePluginFolderKeepsWhatWorks()
    {
        Loading l(QByteArray {});
        const QString stubs = QStringLiteral(VORN_STUB_PLUGINS "/");
        for (const char* name :
            { "stub_refusing.spi", "stub_crashing.spi", "stub_nonsense.spi", "stub_threading.spi" })
            QVERIFY(QFile::copy(stubs + name, l.base.FilePath("dll/") + name));
        QFile::remove(l.base.FilePath("dll/ifPNG.spi"));
        QVERIFY(
            QFile::copy(QStringLiteral(VORN_TEST_PNG_PLUGIN), l.base.FilePath("dll/ifPNG.spi")));
        ImagePlugins plugins;
        plugins.LoadFolder(l.base.FilePath("dll/"), QStringLiteral(VORN_PLUGIN_CHECK));
        QCOMPARE(plugins.Problems(),
            (QStringList { "stub_crashing.spi: 異常終了しました",
                "stub_nonsense.spi: 応答が正しくありません",
                "stub_threading.spi: 読み込むとスレッドを開始します" }));
        QCOMPARE(plugins.Formats().PluginExtensions(), (QStringList { ".png", ".xyz" }));

        l.base.Write("refused.xyz", "whatever");
        QCOMPARE(plugins.For(l.base.FilePath("refused.xyz")), nullptr);
        const QString png = l.base.FilePath("p.png");
        QVERIFY(WriteTestPng(png, { PNG_COLOR_TYPE_RGB, 8, false, false, 4, 4 }));
        ImagePlugin* reader = plugins.For(png);
        QVERIFY(reader != nullptr);
        BackBuffer buffer;
        QCOMPARE(reader->LoadPicture(png, buffer), 0);
        QCOMPARE(buffer.Width(), 4);
        // A PNG is known by its contents: one by another name is not the plug-in's.
        l.base.Write("fake.png", "GIF89a");
        QCOMPARE(plugins.For(l.base.FilePath("fake.png")), nullptr);
    }

    // A plug-in runs with the user's rights before any confinement, so one that another
    // user could have put in place is left out untried, named with why in the one
    // message of plug-ins left out: its file, or a folder on its way, writable by others
    // or owned by another user. A folder open to all with the sticky bit (as /tmp) and
    // the user's own private group do not count; a link is followed and what it leads
    // to is checked and loaded in its stead.
    void aPluginOthersCouldChangeIsNeverTried_data()
    {
        QTest::addColumn<QString>("folder"); // made open to others or given away, or empty
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("linked"); // dll/ifPNG.spi links to lib/real.spi
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("group"); // of the file: "own" (the user's), or "other"
        QTest::addColumn<bool>("foreign"); // the folder or file belongs to nobody
        QTest::addColumn<QString>("refused"); // "file", a folder, or empty: loaded
        QTest::newRow("fine") << "" << 0 << false << 0644 << "own" << false << "";
        QTest::newRow("file group-writable")
            << "" << 0 << false << 0664 << "other" << false << "file";
        QTest::newRow("file of a private group")
            << "" << 0 << false << 0664 << "own" << false << "";
        QTest::newRow("file other-writable")
            << "" << 0 << false << 0646 << "own" << false << "file";
        QTest::newRow("file of another user")
            << "" << 0 << false << 0644 << "own" << true << "file";
        QTest::newRow("folder other-writable")
            << "app/dll" << 0777 << false << 0644 << "own" << false << "app/dll";
        QTest::newRow("parent other-writable")
            << "app" << 0757 << false << 0644 << "own" << false << "app";
        QTest::newRow("parent sticky, open to all")
            << "app" << 01777 << false << 0644 << "own" << false << "";
        QTest::newRow("folder of another user")
            << "app/dll" << 0755 << false << 0644 << "own" << true << "app/dll";
        QTest::newRow("link to a fine file") << "" << 0 << true << 0644 << "own" << false << "";
        QTest::newRow("link into an open folder")
            << "lib" << 0777 << true << 0644 << "own" << false << "lib";
    }
    void aPluginOthersCouldChangeIsNeverTried()
    {
        QFETCH(QString, folder);
        QFETCH(int, folderMode);
        QFETCH(bool, linked);
        QFETCH(int, fileMode);
        QFETCH(QString, group);
        QFETCH(bool, foreign);
        QFETCH(QString, refused);
        const passwd* nobody = ::getpwnam("nobody");
        if ((foreign || group == u"other") && (::geteuid() != 0 || nobody == nullptr))
            QSKIP("only root can give a file to another user or group");
        passwd* user = ::getpwuid(::geteuid());
        const struct group* own = user != nullptr ? ::getgrgid(user->pw_gid) : nullptr;
        if (group == u"own" && fileMode == 0664
            && (own == nullptr || qstrcmp(own->gr_name, user->pw_name) != 0 || own->gr_mem[0]))
            QSKIP("the user's group is not a private group here");

        Sandbox base;
        base.MakeFolder("app/dll");
        base.MakeFolder("lib");
        const QString file = base.FilePath(linked ? "lib/real.spi" : "app/dll/ifPNG.spi");
        QVERIFY(QFile::copy(QStringLiteral(VORN_TEST_PNG_PLUGIN), file));
        if (linked)
            QVERIFY(QFile::link(file, base.FilePath("app/dll/ifPNG.spi")));
        const QByteArray fileBytes = QFile::encodeName(file);
        QCOMPARE(::chmod(fileBytes.constData(), mode_t(fileMode)), 0);
        if (group == u"other")
            QCOMPARE(::chown(fileBytes.constData(), uid_t(-1), nobody->pw_gid), 0);
        if (foreign && folder.isEmpty())
            QCOMPARE(::chown(fileBytes.constData(), nobody->pw_uid, uid_t(-1)), 0);
        if (!folder.isEmpty()) {
            const QByteArray folderBytes = QFile::encodeName(base.FilePath(folder));
            QCOMPARE(::chmod(folderBytes.constData(), mode_t(folderMode)), 0);
            if (foreign)
                QCOMPARE(::chown(folderBytes.constData(), nobody->pw_uid, uid_t(-1)), 0);
        }

        const PluginChecks checks
            = ImagePlugins::Check(base.FilePath("app/dll"), QStringLiteral(VORN_PLUGIN_CHECK));
        if (refused.isEmpty()) {
            QCOMPARE(checks.Problems, QStringList {});
            QCOMPARE(checks.Usable.size(), std::size_t(1));
            // What was checked is what the helpers load: the file a link leads to.
            QCOMPARE(checks.Usable[0].LibraryPath, QFileInfo(file).canonicalFilePath());
            QCOMPARE(checks.Usable[0].Extensions, QStringList { ".png" });
        } else {
            QCOMPARE(checks.Usable.size(), std::size_t(0));
            const QString why = refused == u"file"
                ? QStringLiteral("他のユーザーが書き換えられます")
                : QStringLiteral("他のユーザーが書き換えられるフォルダ %1 の中にあります")
                      .arg(QFileInfo(base.FilePath(refused)).canonicalFilePath());
            QCOMPARE(checks.Problems, QStringList { "ifPNG.spi: " + why });
        }
    }

    void aMissingPathClearsEverythingButTheFlag()
    {
        Loading l;
        l.browser.LoadImage(l.Picture("a.bmp", Encode(Gradient(8, 8), "bmp")));
        QVERIFY(l.browser.WaitForPicture());
        // An empty path means no picture: the buffer is emptied and the view returns to the
        // background, but PictureLoaded is not reset.
        l.browser.LoadImage(QString());
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded); // left as it was
        QVERIFY(l.browser.Picture1().IsEmpty());
        QImage background(l.browser.Display().Size(), QImage::Format_RGB32);
        background.fill(PictureView::Background());
        QCOMPARE(l.browser.Display().Image(), background);
    }

    void theBufferKeepsItsMemoryForSmallerPictures()
    {
        BackBuffer buffer;
        const std::uint32_t* large = buffer.Allocate(400, 300);
        QVERIFY(large != nullptr);
        // 300 x 400 needs the same 120000 pixels as 400 x 300, and 10 x 10 far fewer, so the
        // pointer must not change. Callers therefore cannot keep an earlier picture's pixels
        // without copying them.
        QCOMPARE(buffer.Allocate(300, 400), large);
        QCOMPARE(buffer.Allocate(10, 10), large);
        // A side of zero gives null and leaves the buffer counting as empty, even though it held a
        // picture before.
        QVERIFY(buffer.Allocate(0, 10) == nullptr);
        QVERIFY(buffer.IsEmpty());
    }

    // Bitmaps as another plug-in might return them: every bit count, both row orders.
    void bitmapsOfEveryDepthReachTheBuffer_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("topDown");
        for (const int bits : { 1, 4, 8, 16, 24, 32 })
            for (const bool topDown : { false, true })
                QTest::addRow("%d bits%s", bits, topDown ? ", top-down" : "") << bits << topDown;
    }
    void bitmapsOfEveryDepthReachTheBuffer()
    {
        QFETCH(int, bits);
        QFETCH(bool, topDown);
        const int width = 5;
        const int height = 3;
        // Pixel (x, y) from the top is colour number (x + y) % 2: black or a known colour.
        const QRgb colour = bits == 16 ? qRgb(255, 0, 132) : qRgb(250, 10, 130);
        QByteArray info(sizeof(spi::BitmapInfoHeader), '\0');
        // A negative height marks rows stored from the top down; a positive one means that the
        // bottom row comes first.
        spi::BitmapInfoHeader h { 40, width, topDown ? -height : height, 1, std::uint16_t(bits), 0,
            0, 0, 0, 0, 0 };
        std::memcpy(info.data(), &h, sizeof h);
        if (bits <= 8) {
            // Four bytes for each of 2^bits entries: 8, 64 or 1024 bytes. Entry 0 stays black, and
            // entry 1, at bytes 4 to 6, gets the colour in the order blue, green, red.
            QByteArray palette(4 << bits, '\0');
            palette[4] = char(qBlue(colour));
            palette[5] = char(qGreen(colour));
            palette[6] = char(qRed(colour));
            info += palette;
        }
        // Rows are padded to whole groups of four bytes. Five 24-bit pixels take 15 bytes and a
        // stride of 16; five 1-bit pixels take 4.
        const int stride = (width * bits + 31) / 32 * 4;
        QByteArray pixels(stride * height, '\0');
        for (int y = 0; y < height; ++y) {
            // Bottom-up, the top row y = 0 goes to the last place, 3 - 1 - 0 = 2.
            char* row = pixels.data() + (topDown ? y : height - 1 - y) * stride;
            for (int x = 0; x < width; ++x) {
                if ((x + y) % 2 == 0)
                    continue;
                if (bits <= 8) {
                    // Sets palette index 1, with the leftmost pixel in the highest bits. At 4
                    // bits, x = 1 falls in byte 0 with a shift of 8 - 4 - 4 = 0, the low half; at
                    // 1 bit, x = 0 is shifted by 7.
                    row[x * bits / 8]
                        = char(row[x * bits / 8] | (1 << (8 - bits - (x * bits) % 8)));
                } else if (bits == 16) {
                    // Red is in bits 10 to 14 and blue in bits 0 to 4; green stays 0.
                    qToLittleEndian<quint16>(quint16((31 << 10) | 16), row + x * 2);
                } else {
                    // At 32 bits the fourth byte stays 0, and the picture must come out opaque all
                    // the same.
                    row[x * bits / 8] = char(qBlue(colour));
                    row[x * bits / 8 + 1] = char(qGreen(colour));
                    row[x * bits / 8 + 2] = char(qRed(colour));
                }
            }
        }
        BackBuffer buffer;
        QVERIFY(CopyDibToBuffer(info.constData(), std::size_t(info.size()), pixels.constData(),
            std::size_t(pixels.size()), buffer));
        const QImage image = buffer.Image();
        QCOMPARE(image.size(), QSize(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QCOMPARE(image.pixel(x, y), (x + y) % 2 ? colour : qRgb(0, 0, 0));

        // Blocks too small for what the header claims are refused.
        QVERIFY(!CopyDibToBuffer(info.constData(), std::size_t(info.size()), pixels.constData(),
            std::size_t(pixels.size() - 1), buffer));
        // Room for the header and a single palette entry, while even a 1-bit picture needs two.
        if (bits <= 8)
            QVERIFY(!CopyDibToBuffer(
                info.constData(), 40 + 4, pixels.constData(), std::size_t(pixels.size()), buffer));
    }

    // A picture that another program cuts short while it is read is a failed load,
    // never a crash.
    void aPictureCutShortWhileItIsReadNeverCrashes()
    {
        Loading l;
        // Large enough that reading it takes a while, which gives the other thread time to cut the
        // file in the middle of a load.
        const QByteArray jpeg = Encode(Gradient(2400, 1600), "jpg");
        const QString path = l.Picture("big.jpg", jpeg);
        const QByteArray native = QFile::encodeName(path);
        // Both threads use this flag, so it has to be atomic for the cutter to see the change.
        std::atomic<bool> stop = false;
        // Keeps cutting the file to a third and writing it whole again, so a load can meet it
        // complete, short or empty.
        std::thread cutter([&] {
            while (!stop) {
                (void)::truncate(native.constData(), jpeg.size() / 3);
                QFile whole(path);
                if (whole.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    whole.write(jpeg);
            }
        });
        // Either outcome of a load is right here, so the loop asks only that each one ends.
        for (int i = 0; i < 60; ++i) {
            l.browser.LoadImage(path);
            QVERIFY(l.browser.WaitForPicture());
        }
        // The cutter has to be joined before the last load. Its rounds end with the whole file
        // written, so that load finds nothing changing under it.
        stop = true;
        cutter.join();
        l.browser.LoadImage(path);
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded);
    }

    // A few kilobytes that declare a huge picture are refused before any full-size
    // buffer is taken; the largest camera pictures (about 102 megapixels) still open.
    // Each is loaded in a process of its own, whose peak memory is measured.
    void tinyFilesCannotTakeGigabytes()
    {
        Loading l;
        // Answers whether the picture loaded and the peak memory in megabytes. The probe prints
        // two fields, "1" for loaded and the peak in kilobytes; any other output gives false and
        // -1.
        auto probe = [&](const QString& picture) {
            QProcess process;
            process.start(QStringLiteral(VORN_PICTURE_PROBE), { l.base.Path(), picture });
            process.waitForFinished(60000);
            const QList<QByteArray> out = process.readAllStandardOutput().trimmed().split(' ');
            return out.size() == 2 ? std::pair(out[0] == "1", out[1].toLongLong() / 1024)
                                   : std::pair(false, -1LL);
        };
        // A tiny picture measures what the program takes by itself, so that only the excess is
        // held against the large ones.
        const auto [small, baseline] = probe(l.Picture("small.bmp", Encode(Gradient(8, 8), "bmp")));
        QVERIFY(small);
        QVERIFY(baseline > 0);

        // 400 million pixels, or 1.6 GB at four bytes each, from a file of less than 100 KB.
        QVERIFY(WriteBlankPng(l.base.FilePath("bomb.png"), 20000, 20000));
        QVERIFY(l.base.Read("bomb.png").size() < 100000);
        QByteArray gif = RedPixelGif();
        // A GIF keeps its screen width at byte 6 and its height at byte 8, little-endian. 65288 x
        // 4104 is about 268 million pixels, over 1 GB at four bytes each, in a file no longer than
        // before.
        qToLittleEndian<quint16>(65288, gif.data() + 6);
        qToLittleEndian<quint16>(4104, gif.data() + 8);
        for (const QString& bomb : { l.base.FilePath("bomb.png"), l.Picture("bomb.gif", gif) }) {
            const auto [loaded, megabytes] = probe(bomb);
            qInfo("%s: peak %lld MB, a small BMP's %lld MB", qPrintable(QFileInfo(bomb).fileName()),
                megabytes, baseline);
            QVERIFY2(!loaded, qPrintable(bomb));
            // 64 MB above the baseline is far below what either full-size picture would need, so
            // staying under it shows that no such buffer was filled.
            QVERIFY2(megabytes - baseline < 64,
                qPrintable(QStringLiteral("%1: %2 MB over %3 MB")
                               .arg(bomb)
                               .arg(megabytes - baseline)
                               .arg(baseline)));
        }

        // The other side of the limit: 12400 x 8200 = 101,680,000 pixels, a size that must not be
        // refused.
        QVERIFY(WriteBlankPng(l.base.FilePath("camera.png"), 12400, 8200));
        QVERIFY(probe(l.base.FilePath("camera.png")).first);
    }

    // CMYK JPEGs, which TurboJPEG decodes only to CMYK, are shown through Qt's reader.
    void aCmykJpegIsShown()
    {
        Loading l;
        const QByteArray jpeg = CmykJpeg(16, 8, { 0, 0, 0, 0 });
        QVERIFY(!jpeg.isEmpty());
        l.browser.LoadImage(l.Picture("print.jpg", jpeg));
        QVERIFY(l.browser.WaitForPicture());
        QVERIFY(l.state.PictureLoaded);
        // PictureLoaded is true after a failed load as well, so the size is what proves that the
        // picture was decoded.
        QCOMPARE(l.browser.Picture1().Width(), 16);
        QCOMPARE(l.browser.Picture1().Height(), 8);
    }
};

QTEST_GUILESS_MAIN(PictureLoadingTest)
#include "tst_picture_loading.moc"
