#define QTEST_QPA_MOUSE_HANDLING
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// Every pixel tells where it came from: red and green the low bits of x and y, blue
// their high bits.
QImage Surveyed(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x & 255, y & 255, (x >> 8) | ((y >> 8) << 4)));
    return image;
}

QPoint Origin(QRgb pixel)
{
    return { qRed(pixel) | ((qBlue(pixel) & 15) << 8), qGreen(pixel) | ((qBlue(pixel) >> 4) << 8) };
}

} // namespace

// On a screen scaled by two, actual size is one picture pixel to one device pixel, the
// keys reach the picture's far edge, and a drag moves the picture with the pointer.
class HighDensityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The option file keeps screen pixels: a window saved at 1400 x 950 pixels comes back
    // at 1400 x 950 pixels, and one saved larger than the screen comes back wholly on it.
    void aRestoredWindowKeepsItsPixelsAndStaysOnTheScreen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 960, 540));
        const struct {
            const char* saved;
            QRect points;
            const char* queried;
        } cases[] = {
            { "100,60,1500,1010", QRect(50, 30, 700, 475), "100,60,1500,1010" },
            { "0,0,2800,1900", QRect(0, 0, 960, 540), "0,0,1920,1080" },
            // Partly off the screen but fitting it, and enough of it to grab: it stays.
            { "1000,900,2400,1850", QRect(500, 450, 700, 475), "1000,900,2400,1850" },
            // Off the screen: it comes back wholly onto it.
            { "5000,-3000,6400,-2050", QRect(260, 0, 700, 475), "520,0,1920,950" },
        };
        for (const auto& c : cases) {
            Sandbox base;
            base.MakeFolder("config");
            base.Write(
                "config/設定_オプション.ini", QByteArray("\"StateWndMain\",") + c.saved + ",1\r\n");
            RecordingPrompts prompts;
            MainWindow window(base.Path(), { {}, base.Path() }, prompts);
            QCOMPARE(window.geometry(), c.points);
            const WindowPlacement p = window.QueryPlacement();
            QCOMPARE(
                QStringLiteral("%1,%2,%3,%4").arg(p.Left).arg(p.Top).arg(p.Right).arg(p.Bottom),
                QString::fromLatin1(c.queried));
        }
    }

    void actualSizeIsPixelForPixel()
    {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        Sandbox base;
        qputenv("XDG_DATA_HOME", QFile::encodeName(base.Path() + "data"));
        const QString source = base.MakeFolder("src");
        const QSize size(2000, 1500);
        base.Write("src/big.bmp", Encode(Surveyed(size.width(), size.height()), "bmp"));
        base.MakeFolder("config");
        base.Write("config/設定_オプション.ini", "\"CurrentFullMode\",0\r\n");
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { { source }, base.Path() }, prompts);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        QVERIFY(window.Pictures().WaitForPicture());
        QWidget* display = window.findChild<QWidget*>("Display");
        ProgramContext& c = window.Context();
        QVERIFY(!c.Options.CurrentFullMode);
        c.Options.CursorKeyMode = 0; // the arrows slide

        auto shown = [&] { return display->grab().toImage(); };
        QImage view = shown();
        QCOMPARE(view.size(), display->size() * 2);
        QCOMPARE(Origin(view.pixel(0, 0)), QPoint(0, 0));
        QCOMPARE(Origin(view.pixel(7, 5)), QPoint(7, 5));

        // Held Shift+Right and Shift+Down run the view to the far corner.
        QWidget* keys = window.findChild<QWidget*>("Pages");
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(keys, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(keys, Qt::Key_Down, Qt::ShiftModifier);
        }
        view = shown();
        QCOMPARE(Origin(view.pixel(view.width() - 1, view.height() - 1)),
            QPoint(size.width() - 1, size.height() - 1));

        // A drag of 40 points to the right moves the picture 40 points: 80 pixels.
        const QPoint from(100, 100);
        const QPoint farCorner = Origin(view.pixel(200, 200));
        QTest::mousePress(display, Qt::LeftButton, {}, from);
        for (int dx = 10; dx <= 40; dx += 10)
            QTest::mouseMove(display, from + QPoint(dx, 0));
        QTest::mouseRelease(display, Qt::LeftButton, {}, from + QPoint(40, 0));
        view = shown();
        QCOMPARE(Origin(view.pixel(200, 200)), farCorner - QPoint(80, 0));
        QCOMPARE(c.State.Images.CurrentIndex, 1); // a drag, not a click
    }
};

int main(int argc, char** argv)
{
    // One screen of 1920 x 1080 pixels, scaled by two: 960 x 540 points.
    QTemporaryDir screens;
    const QString config = screens.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens":[{"name":"Wide","x":0,"y":0,"width":1920,"height":1080,)"
                      R"("logicalDpi":96,"logicalBaseDpi":96}]})")
            < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HighDensityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_high_density.moc"
