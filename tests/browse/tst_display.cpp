#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "browse/Resample.h"
#include "core/ProgramContext.h"
#include "support/BrowsingFixture.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

constexpr QRgb A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC, D = 0xFF0000DD, E = 0xFF0000EE;

// Fits `picture` (rows from the top) into a view of the given size and returns the
// view, its unused area left at 0.
QList<QList<QRgb>> Fit(const QList<QList<QRgb>>& picture, int viewWidth, int viewHeight)
{
    const int h = int(picture.size());
    const int w = int(picture.first().size());
    std::vector<std::uint32_t> source;
    for (const auto& row : picture)
        source.insert(source.end(), row.begin(), row.end());
    std::vector<std::uint32_t> view(std::size_t(viewWidth * viewHeight), 0);
    if (const auto fitted = FittedSize(w, h, viewWidth, viewHeight))
        ResamplePixels(source.data(), w, h, view.data(), viewWidth, *fitted);
    QList<QList<QRgb>> rows;
    for (int y = 0; y < viewHeight; ++y)
        rows.append(QList<QRgb>(view.begin() + y * viewWidth, view.begin() + (y + 1) * viewWidth));
    return rows;
}

// A browser with a loaded picture and a view of its own.
struct Viewing : BrowsingFixture {
    Viewing(const QImage& picture, QSize view)
    {
        browser.Display().Resize(view);
        base.Write("p.bmp", Encode(picture, "bmp"));
        browser.LoadImage(base.FilePath("p.bmp"));
        QVERIFY(browser.WaitForPicture());
    }

    QRgb Shown(int x, int y) const { return browser.Display().Image().pixel(x, y); }
};

} // namespace

class DisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fittedSizes_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("fitted"); // empty: nothing is drawn
        QTest::newRow("enlarged") << QSize(100, 50) << QSize(400, 400) << QSize(400, 200);
        QTest::newRow("height limits") << QSize(1000, 1000) << QSize(300, 200) << QSize(200, 200);
        QTest::newRow("half to even") << QSize(4, 2) << QSize(3, 3) << QSize(3, 2);
        QTest::newRow("camera into window")
            << QSize(6000, 4000) << QSize(1600, 1000) << QSize(1500, 1000);
        QTest::newRow("no view width") << QSize(10, 10) << QSize(0, 10) << QSize();
        QTest::newRow("no view height") << QSize(10, 10) << QSize(10, 0) << QSize();
        QTest::newRow("thread-thin picture") << QSize(10000, 1) << QSize(100, 100) << QSize();
    }
    void fittedSizes()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(QSize, fitted);
        const auto size
            = FittedSize(picture.width(), picture.height(), view.width(), view.height());
        QCOMPARE(size.value_or(QSize()), fitted);
    }

    void resamplingReproducesTheWorkedExamples()
    {
        // 2 x 2 into 4 x 3: r = 2/3, rows and columns 0, 0, 1.
        QCOMPARE(Fit({ { A, B }, { C, D } }, 4, 3),
            (QList<QList<QRgb>> { { A, A, B, 0 }, { C, C, D, 0 }, { C, C, D, 0 } }));
        // 4 x 2 into 3 x 3: r = 1, the left three columns at their own size.
        QCOMPARE(Fit({ { A, B, C, D }, { B, C, D, E } }, 3, 3),
            (QList<QList<QRgb>> { { A, B, C }, { B, C, D }, { 0, 0, 0 } }));
        // 100 x 50 into 400 x 400: every source pixel becomes a 4 x 4 block.
        QList<QList<QRgb>> wide(50, QList<QRgb>(100, A));
        wide[49][99] = B;
        const auto big = Fit(wide, 400, 400);
        QCOMPARE(big[199][399], B);
        QCOMPARE(big[196][396], B);
        QCOMPARE(big[195][395], A);
        QCOMPARE(big[200][0], QRgb(0));
    }

    // A picture at least twice as wide as tall can ask for columns past its last one;
    // they repeat the last column instead of reading into the next row.
    void columnsPastTheEdgeTakeTheLastColumn()
    {
        // 3 x 1 into 4 x 10: dw 4, dh nearest(1.33) = 1, r = 1, column 3 wanted.
        QCOMPARE(Fit({ { A, B, C } }, 4, 10).first(), (QList<QRgb> { A, B, C, C }));
        // 4 x 2 into 5 x 100: dh nearest(2.5) = 2 (half to even), r = 1, column 4 wanted.
        const auto fitted = Fit({ { A, B, C, D }, { B, C, D, E } }, 5, 100);
        QCOMPARE(fitted.at(0), (QList<QRgb> { A, B, C, D, D }));
        QCOMPARE(fitted.at(1), (QList<QRgb> { B, C, D, E, E }));
    }

    void actualSizeShowsThePannedPicture()
    {
        Viewing v(Gradient(200, 100), QSize(120, 80));
        v.context.State.PanX = -50;
        v.browser.DrawPicture(0);
        const QImage picture = Gradient(200, 100);
        QCOMPARE(v.Shown(0, 0), picture.pixel(50, 0));
        QCOMPARE(v.Shown(119, 79), picture.pixel(169, 79));

        Viewing small(Gradient(20, 10), QSize(120, 80));
        QCOMPARE(small.Shown(19, 9), Gradient(20, 10).pixel(19, 9));
        QCOMPARE(small.Shown(20, 9), PictureView::Background());
    }

    void fitModeClearsOnlyInTheNormalWindowState()
    {
        Viewing v(Gradient(100, 50), QSize(400, 400));
        v.context.Options.CurrentFullMode = true;
        v.browser.DrawPicture(0);
        QCOMPARE(v.Shown(399, 199), Gradient(100, 50).pixel(99, 49));
        QCOMPARE(v.Shown(0, 300), PictureView::Background());

        // Something drawn below the picture stays when a maximised window redraws.
        v.browser.Display().Image().setPixel(0, 300, A);
        v.window.normal = false;
        v.browser.DrawPicture(1);
        QCOMPARE(v.Shown(0, 300), A);
        v.window.normal = true;
        v.browser.DrawPicture(1);
        QCOMPARE(v.Shown(0, 300), PictureView::Background());
    }

    void nothingLoadedLeavesTheViewAlone()
    {
        Viewing v(Gradient(30, 30), QSize(50, 50));
        const QImage before = v.browser.Display().Image().copy();
        v.context.State.PictureLoaded = false;
        v.browser.Display().Image().setPixel(40, 40, A);
        v.browser.DrawPicture(0);
        QCOMPARE(v.Shown(40, 40), A);
        QCOMPARE(v.Shown(0, 0), before.pixel(0, 0));
    }

    void resizingKeepsWhatTheViewShowed()
    {
        Viewing v(Gradient(30, 30), QSize(50, 50));
        v.browser.Display().Resize(QSize(20, 60));
        QCOMPARE(v.browser.Display().Size(), QSize(20, 60));
        QCOMPARE(v.Shown(10, 10), Gradient(30, 30).pixel(10, 10));
        QCOMPARE(v.Shown(10, 55), PictureView::Background());
    }
};

QTEST_GUILESS_MAIN(DisplayTest)
#include "tst_display.moc"
