#include "browse/ZoomSteps.h"

#include <QTest>

using namespace vorn;

class ZoomStepsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The levels go in the order of their ratios, fit among them at its own ratio,
    // with nothing past 25 % and 800 % (or fit, where it lies beyond), and fit taken
    // where it is within 1 % of a percentage.
    void levelsFollowOneAnotherByTheirRatio_data()
    {
        QTest::addColumn<double>("fit");
        QTest::addColumn<int>("from"); // 0: fit
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("to"); // -1: no level
        QTest::newRow("camera photo at fit, in") << 0.29 << 0 << +1 << 33;
        QTest::newRow("camera photo at fit, out") << 0.29 << 0 << -1 << 25;
        QTest::newRow("on from 33") << 0.29 << 33 << +1 << 50;
        QTest::newRow("back to fit from 33") << 0.29 << 33 << -1 << 0;
        QTest::newRow("100 in") << 0.29 << 100 << +1 << 150;
        QTest::newRow("100 out") << 0.29 << 100 << -1 << 67;
        QTest::newRow("800 is the last") << 0.29 << 800 << +1 << -1;
        QTest::newRow("25 is the first") << 0.29 << 25 << -1 << -1;
        QTest::newRow("a panorama fits below 25") << 0.1 << 25 << -1 << 0;
        QTest::newRow("nothing below that fit") << 0.1 << 0 << -1 << -1;
        QTest::newRow("fit next to 33 is one level, in") << 0.332 << 0 << +1 << 50;
        QTest::newRow("fit next to 33 is one level, out") << 0.332 << 50 << -1 << 0;
        QTest::newRow("a small picture fits at 300") << 3.0 << 400 << -1 << 0;
        QTest::newRow("and goes on to 400") << 3.0 << 0 << +1 << 400;
        QTest::newRow("small picture, 100 in") << 3.0 << 100 << +1 << 150;
        QTest::newRow("fit above 800") << 9.0 << 800 << +1 << 0;
        QTest::newRow("fit at 100 follows 67") << 1.0 << 67 << +1 << 0;
        QTest::newRow("and is followed by 150") << 1.0 << 0 << +1 << 150;
    }
    void levelsFollowOneAnotherByTheirRatio()
    {
        QFETCH(double, fit);
        QFETCH(int, from);
        QFETCH(int, direction);
        QFETCH(int, to);
        QCOMPARE(zoom::Step(from, direction, fit).value_or(-1), to);
    }

    // Fit's ratio is the view's rule, and percentages are of the stored size.
    void ratiosAndSizes()
    {
        QCOMPARE(zoom::Ratio(0, { 4000, 3000 }, { 1000, 1000 }), 0.25);
        QCOMPARE(zoom::Ratio(0, { 400, 300 }, { 1200, 1200 }), 3.0);
        QCOMPARE(zoom::Ratio(150, { 400, 300 }, { 1200, 1200 }), 1.5);
        QCOMPARE(zoom::Ratio(0, {}, { 1200, 1200 }), 0.0);
        QCOMPARE(zoom::ShownSize({ 4000, 3000 }, 0.33), QSize(1320, 990));
        QCOMPARE(zoom::ShownSize({ 3, 3 }, 0.25), QSize(1, 1));
    }

    // The picture's point under the anchor stays under it, unless that would take an
    // edge of the picture away from the view's edge; a picture that fits along an axis
    // lies at the view's top or left, as at actual size.
    void zoomingKeepsThePointUnderTheAnchor_data()
    {
        QTest::addColumn<QPoint>("pan");
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after");
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QPoint>("expected");
        const QSize fitted(1000, 750);
        QTest::newRow("from fit, around the middle")
            << QPoint() << fitted << QSize(2000, 1500) << QPointF(500, 375) << QPoint(-500, -375);
        QTest::newRow("around the top-left corner")
            << QPoint() << fitted << QSize(2000, 1500) << QPointF(0, 0) << QPoint(0, 0);
        QTest::newRow("around the bottom-right corner")
            << QPoint() << fitted << QSize(4000, 3000) << QPointF(1000, 750)
            << QPoint(-3000, -2250);
        QTest::newRow("around a point off the middle")
            << QPoint() << fitted << QSize(4000, 3000) << QPointF(100, 600) << QPoint(-300, -1800);
        QTest::newRow("further in from a pan")
            << QPoint(-500, -375) << QSize(2000, 1500) << QSize(4000, 3000) << QPointF(200, 100)
            << QPoint(-1200, -850);
        QTest::newRow("out, stopped at the right edge")
            << QPoint(-3000, -100) << QSize(4000, 3000) << QSize(2000, 1500) << QPointF(0, 0)
            << QPoint(-1000, -50);
        QTest::newRow("out to less than the view")
            << QPoint(-3000, -2250) << QSize(4000, 3000) << QSize(800, 600) << QPointF(500, 375)
            << QPoint(0, 0);
        QTest::newRow("wider than the view, not as tall")
            << QPoint() << fitted << QSize(1500, 700) << QPointF(500, 375) << QPoint(-250, 0);
    }
    void zoomingKeepsThePointUnderTheAnchor()
    {
        QFETCH(QPoint, pan);
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        QFETCH(QPointF, anchor);
        QFETCH(QPoint, expected);
        QCOMPARE(zoom::PanAround(pan, before, after, anchor, QSize(1000, 750)), expected);
    }
};

QTEST_GUILESS_MAIN(ZoomStepsTest)
#include "tst_zoom_steps.moc"
