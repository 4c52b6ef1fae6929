/*
 * Checks the main window's geometry as plain rectangle arithmetic, with no window created. Each
 * test passes literal sizes or rectangles to the layout, scaling or placement functions and
 * compares what comes back. The tests share no state, so their order does not matter; the
 * placement test alone takes its input from a table, run once per row.
 */
#include "app/MainWindowLayout.h"

#include <QTest>

using namespace vorn;

// The layout rule, as numbers: the designed client area and a small one.
class LayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDesignedClientArea()
    {
        // The margins can be read off 639 x 509: the bar is 9 narrower and starts 20 above the
        // bottom, and the view is 157 narrower and 21 shorter.
        const MainWindowGeometry g = LayOutMainWindow(QSize(639, 509));
        QCOMPARE(g.FolderCaption[0], QRect(4, 0, 145, 17));
        QCOMPARE(g.FolderCaption[1], QRect(4, 2, 145, 17));
        QCOMPARE(g.FolderList, QRect(4, 18, 145, 155));
        QCOMPARE(g.FolderCaption[2].top(), 175);
        QCOMPARE(g.comDelete.topLeft(), QPoint(4, 193));
        QCOMPARE(g.comResize.topLeft(), QPoint(76, 193));
        QCOMPARE(g.comChangeTrans.topLeft(), QPoint(4, 217));
        QCOMPARE(g.comLock.topLeft(), QPoint(76, 217));
        QCOMPARE(g.comLock.size(), QSize(73, 25));
        QCOMPARE(g.FolderCaption[4].top(), 250);
        QCOMPARE(g.FolderCaption[5].top(), 252);
        QCOMPARE(g.Pages, QRect(4, 268, 145, 180));
        QCOMPARE(g.comSwapUp.top(), 449);
        QCOMPARE(g.comSwapDown.top(), 449);
        QCOMPARE(g.comAddPage.top(), 465);
        QCOMPARE(g.comDelPage.top(), 465);
        QCOMPARE(g.comSwapDown.left(), g.comSwapUp.left() + 56); // overlapping by a pixel
        QCOMPARE(g.comSwapUp.size(), QSize(57, 17));
        QCOMPARE(g.Bar, QRect(4, 489, 630, 17));
        QCOMPARE(g.Display, QRect(153, 0, 482, 488));
    }

    void aSmallClientArea()
    {
        const MainWindowGeometry g = LayOutMainWindow(QSize(300, 200));
        // 30 is the floor for the page list, which starts at 268 and so already lies below a
        // client area 200 high.
        QCOMPARE(g.Pages.height(), 30);
        QCOMPARE(g.Display.size(), QSize(143, 179));
        QCOMPARE(g.Bar, QRect(4, 180, 291, 17));

        const MainWindowGeometry tiny = LayOutMainWindow(QSize(100, 10));
        // 100 - 157 and 10 - 21 are both negative, so the view's size stops at zero.
        QCOMPARE(tiny.Display.size(), QSize(0, 0));
    }

    // At the least size the window allows, the status line and the view keep clear of
    // the left column and its buttons (which only overlap their neighbours by a pixel).
    void theMinimumSizeOverlapsNothing()
    {
        const QSize least = MinimumClientSize();
        const MainWindowGeometry g = LayOutMainWindow(least);
        QCOMPARE(g.Pages.height(), 30);
        QVERIFY(g.Display.width() >= 160);
        // QRect::intersects needs a shared pixel, so rectangles that merely touch pass.
        for (const QRect& control :
            { g.FolderList, g.comChangeTrans, g.comLock, g.Pages, g.comAddPage, g.comDelPage }) {
            QVERIFY(!control.intersects(g.Bar));
            QVERIFY(!control.intersects(g.Display));
        }
        QVERIFY(!g.Display.intersects(g.Bar));
    }

    // Points and a screen's pixels, on screens scaled by one, two and one and a half,
    // with the screen's corner left where it is.
    void pointsAndScreenPixels()
    {
        const QRect points(1920 + 100, 50, 700, 475);
        // Only the offset from the screen's corner is scaled: 2020 - 1920 = 100 becomes 200, and
        // 1920 is added back.
        QCOMPARE(ToScreenPixels(points, QPoint(1920, 0), 2.0), QRect(1920 + 200, 100, 1400, 950));
        QCOMPARE(FromScreenPixels(QRect(1920 + 200, 100, 1400, 950), QPoint(1920, 0), 2.0), points);
        QCOMPARE(ToScreenPixels(points, QPoint(1920, 0), 1.0), points);
        QCOMPARE(ToScreenPixels(QRect(10, 20, 100, 60), QPoint(0, 0), 1.5), QRect(15, 30, 150, 90));
    }

    void aRememberedPlacementLandsOnAScreen_data()
    {
        QTest::addColumn<QRect>("remembered");
        QTest::addColumn<QRect>("placed");
        // Two screens side by side, the right one lower and smaller.
        QTest::newRow("on the left screen")
            << QRect(100, 100, 600, 400) << QRect(100, 100, 600, 400);
        // Every part of it is on one screen or the other, so spanning the two is no reason to move
        // it.
        QTest::newRow("across both") << QRect(1700, 300, 600, 400) << QRect(1700, 300, 600, 400);
        // Only 10 of its 600 columns show.
        QTest::newRow("only a sliver on screen")
            << QRect(-590, 100, 600, 400) << QRect(0, 100, 600, 400);
        // The right screen ends at 1920 + 1720 = 3640, and 3640 - 600 gives 3040.
        QTest::newRow("far right, nearest the right screen")
            << QRect(9000, 500, 600, 400) << QRect(3040, 500, 600, 400);
        QTest::newRow("above the right screen")
            << QRect(2500, -2000, 600, 400) << QRect(2500, 200, 600, 400);
        QTest::newRow("larger than the screen it lands on")
            << QRect(5000, 5000, 2000, 1500) << QRect(1920, 200, 1720, 1000);
        QTest::newRow("on a screen, but larger than it")
            << QRect(0, 0, 2800, 1900) << QRect(0, 0, 1920, 1080);
        // The height is cut to 1080, which leaves 0 as the only top that fits.
        QTest::newRow("taller than its screen, from the middle")
            << QRect(100, 300, 800, 1500) << QRect(100, 0, 800, 1080);
        // 20 columns lie on the left screen and 1720 on the right, which therefore sets the
        // limits.
        QTest::newRow("wider than the right screen it mostly lies on")
            << QRect(1900, 400, 1800, 500) << QRect(1920, 400, 1720, 500);
    }
    void aRememberedPlacementLandsOnAScreen()
    {
        QFETCH(QRect, remembered);
        QFETCH(QRect, placed);
        const QList<QRect> screens { QRect(0, 0, 1920, 1080), QRect(1920, 200, 1720, 1000) };
        QCOMPARE(PlaceOnScreens(remembered, screens), placed);
    }
};

// QRect and QSize need no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(LayoutTest)
#include "tst_layout.moc"
