#include "app/MainWindowLayout.h"

#include <QTest>

using namespace vorn;

// The layout rule, as numbers: the designed client area and a small one.
class LayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDesignedClientArea()
    {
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
        QCOMPARE(g.Pages.height(), 30);
        QCOMPARE(g.Display.size(), QSize(143, 179));
        QCOMPARE(g.Bar, QRect(4, 180, 291, 17));

        const MainWindowGeometry tiny = LayOutMainWindow(QSize(100, 10));
        QCOMPARE(tiny.Display.size(), QSize(0, 0));
    }
};

QTEST_GUILESS_MAIN(LayoutTest)
#include "tst_layout.moc"
