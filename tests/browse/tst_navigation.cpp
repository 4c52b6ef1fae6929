/*
 * Drives Navigation by calling its mouse and key handlers directly, then reads the outcome from
 * the shared program state: the current index for steps, PanX and PanY for panning. The fixture
 * writes bitmaps of a known size, opens their folder in a view of a known size and waits for the
 * first picture, so the pan limits can be worked out by hand. Pans run from 0 down to the view's
 * size less the picture's.
 */
#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "browse/Navigation.h"
#include "core/ProgramContext.h"
#include "support/BrowsingFixture.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// A folder of pictures of one size, shown in a view of another.
struct Stepping : BrowsingFixture {
    // The order matters: the files must exist before the folder is listed, and the load must have
    // ended before a test pans, since the limits come from the picture's size.
    Stepping(int pictures, QSize picture, QSize view)
    {
        for (int i = 1; i <= pictures; ++i)
            base.Write(QStringLiteral("p%1.bmp").arg(i),
                Encode(Gradient(picture.width(), picture.height()), "bmp"));
        browser.Display().Resize(view);
        browser.OpenSourceFolder(base.Path());
        browser.WaitForPicture();
    }

    int Current() const { return context.State.Images.CurrentIndex; }
    int& PanX() { return context.State.PanX; }
    int& PanY() { return context.State.PanY; }
    // Only marks a key as held; nothing moves until ScrollByKeys reads the marks.
    void Hold(int index, bool held) { context.State.ScrollKeyDown[std::size_t(index)] = held; }

    // Spreads the way evenly over the moves: Drag(500, 100, 10) moves to 460, 420 and so on down
    // to 100.
    void Drag(double fromX, double toX, int moves, int shift = 0)
    {
        navigation.Display_MouseDown(1, shift, fromX, 10);
        for (int i = 1; i <= moves; ++i)
            navigation.Display_MouseMove(1, shift, fromX + (toX - fromX) * i / moves, 10);
        navigation.Display_MouseUp(1, shift, toX, 10);
    }

    Navigation navigation { context, browser, window };
};

// Positions in ScrollKeyDown, as Hold takes them.
enum { Left = 0, Up = 1, Right = 2, Down = 3, Shift = 4 };

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void steppingWrapsAround()
    {
        Stepping s(5, { 8, 8 }, { 20, 20 });
        // Starts at the last entry, so the step on must wrap to 1 and the step back to 5, with one
        // status update for each.
        s.context.State.Images.CurrentIndex = 5;
        s.navigation.ShowNextImage();
        QCOMPARE(s.Current(), 1);
        s.navigation.ShowPreviousImage();
        QCOMPARE(s.Current(), 5);
        QCOMPARE(s.window.statusUpdates, 2);

        // With a single picture there is nowhere to step: keys and clicks alike leave the status
        // untouched.
        Stepping one(1, { 8, 8 }, { 20, 20 });
        one.navigation.ShowNextImage();
        one.navigation.ShowPreviousImage();
        one.navigation.Display_MouseDown(1, 0, 1, 1);
        one.navigation.Display_MouseUp(1, 0, 1, 1);
        QCOMPARE(one.Current(), 1);
        QCOMPARE(one.window.statusUpdates, 0);
    }

    void steppingClearsTheCopyMarkAndCountsABrokenPictureAsShown()
    {
        Stepping s(2, { 8, 8 }, { 20, 20 });
        // Replaced after the folder was listed, so the list still names it and the step lands on
        // bytes that are no bitmap.
        s.base.Write("p2.bmp", "broken");
        s.context.State.JustCopied = true;
        s.navigation.ShowNextImage();
        QVERIFY(!s.context.State.JustCopied);
        QCOMPARE(s.Current(), 2);
        QVERIFY(s.context.State.PictureLoaded);
    }

    // A press released after at most two moves is a click: left steps on, right back;
    // three moves, or any move with Shift, make it a drag. It works in both modes.
    void clickOrDrag_data()
    {
        // Buttons are 1 for left, 2 for right and 4 for middle. The start is entry 1 of 3, so 2
        // means stepped on, 3 means stepped back past the start, and 1 means no step.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<int>("current");
        QTest::newRow("click") << 1 << 0 << 0 << false << 2;
        QTest::newRow("two moves") << 1 << 2 << 0 << false << 2;
        QTest::newRow("three moves") << 1 << 3 << 0 << false << 1;
        QTest::newRow("shift makes a drag") << 1 << 1 << 1 << false << 1;
        QTest::newRow("right click") << 2 << 0 << 0 << false << 3;
        QTest::newRow("middle click") << 4 << 0 << 0 << false << 1;
        QTest::newRow("click in fit mode") << 1 << 1 << 0 << true << 2;
    }
    void clickOrDrag()
    {
        QFETCH(int, button);
        QFETCH(int, moves);
        QFETCH(int, shift);
        QFETCH(bool, fit);
        QFETCH(int, current);
        Stepping s(3, { 8, 8 }, { 20, 20 });
        s.context.Options.CurrentFullMode = fit;
        s.navigation.Display_MouseDown(button, shift, 5, 5);
        for (int i = 0; i < moves; ++i)
            s.navigation.Display_MouseMove(button, shift, 5 + i, 5);
        // The release lies four pixels from the press even with no moves between, so the number of
        // moves decides, not the distance.
        s.navigation.Display_MouseUp(button, shift, 9, 5);
        QCOMPARE(s.Current(), current);
    }

    // 1000 x 800 in 600 x 500: the arrows pan by 30 (90 with Shift) and stop at the edge.
    void arrowKeysPanWithinTheEdges()
    {
        // The limits are 600 - 1000 = -400 across and 500 - 800 = -300 down.
        Stepping s(1, { 1000, 800 }, { 600, 500 });
        s.Hold(Right, true);
        s.navigation.ScrollByKeys();
        QCOMPARE(s.PanX(), -30);
        s.navigation.ScrollByKeys();
        QCOMPARE(s.PanX(), -60);
        // Twenty more steps of 30 would reach -660; the pan stops at -400.
        for (int i = 0; i < 20; ++i)
            s.navigation.ScrollByKeys();
        QCOMPARE(s.PanX(), -400);
        s.Hold(Right, false);
        s.Hold(Left, true);
        // Shift triples the step: -400 + 90 = -310.
        s.Hold(Shift, true);
        s.navigation.ScrollByKeys();
        QCOMPARE(s.PanX(), -310);
        s.Hold(Right, true); // both keys of a pair cancel
        s.navigation.ScrollByKeys();
        QCOMPARE(s.PanX(), -310);
        s.Hold(Down, true);
        // Shift is still held, so five steps ask for 450 and stop at -300.
        for (int i = 0; i < 5; ++i)
            s.navigation.ScrollByKeys();
        QCOMPARE(s.PanY(), -300);
    }

    void draggingStopsAtTheEdgeAndComesBackAtOnce()
    {
        Stepping s(1, { 1000, 100 }, { 600, 100 });
        s.navigation.Display_MouseDown(1, 0, 550, 10);
        // The mouse travels 500 to the left, 100 more than the picture can follow.
        for (int x = 540; x >= 50; x -= 10)
            s.navigation.Display_MouseMove(1, 0, x, 10);
        QCOMPARE(s.PanX(), -400);
        // The surplus must not be remembered: 20 back gives -400 + 20 = -380, where a pan reckoned
        // from the press point would still sit at the edge.
        s.navigation.Display_MouseMove(1, 0, 70, 10); // back to the right: moves at once
        QCOMPARE(s.PanX(), -380);
        s.navigation.Display_MouseUp(1, 0, 70, 10);
        QCOMPARE(s.PanY(), 0); // not larger than the view vertically

        // A picture smaller than the view has no room to pan, by mouse or by key.
        Stepping narrow(1, { 300, 100 }, { 600, 500 });
        narrow.Drag(500, 100, 10);
        narrow.Hold(Right, true);
        narrow.navigation.ScrollByKeys();
        QCOMPARE(narrow.PanX(), 0);
    }

    // The window's resize keeps the panned picture's far edge at the view's edge.
    void resizingKeepsThePictureInView()
    {
        Stepping s(1, { 1000, 100 }, { 482, 400 });
        // 482 - 1000 = -518 is the far edge in the first view. At 600 wide the edge is -400, and
        // at 1200 the whole picture fits, so the pan returns to 0.
        s.PanX() = -518;
        s.browser.Display().Resize({ 600, 400 });
        s.navigation.KeepPictureInView();
        QCOMPARE(s.PanX(), -400);
        s.browser.Display().Resize({ 1200, 400 });
        s.navigation.KeepPictureInView();
        QCOMPARE(s.PanX(), 0);
    }
};

QTEST_GUILESS_MAIN(NavigationTest)
#include "tst_navigation.moc"
