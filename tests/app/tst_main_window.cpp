#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

// The real window on Qt's offscreen platform: the placement goes in and out of the
// option file through it.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartOpensAtTheDesignedSize()
    {
        Sandbox base;
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        QCOMPARE(window.windowTitle(), QStringLiteral("Vorn"));
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.centralWidget()->size(), QSize(639, 509));
        QVERIFY(window.close());
        QVERIFY(base.Read("config/設定_オプション.ini").contains(",1\r\n"));
        QVERIFY(prompts.messages.isEmpty());
    }

    void placementSurvivesARestart()
    {
        Sandbox base;
        base.MakeFolder("config");
        base.Write("config/設定_オプション.ini", "\"StateWndMain\",40,50,540,450,1\r\n");
        RecordingPrompts prompts;
        {
            MainWindow window(base.Path(), { {}, base.Path() }, prompts);
            QCOMPARE(window.geometry(), QRect(40, 50, 500, 400));
            window.ShowAsPlaced();
            QVERIFY(window.close());
        }
        QVERIFY(base.Read("config/設定_オプション.ini")
                    .endsWith("\"StateWndMain\",40,50,540,450,1\r\n"));
    }

    void aMaximisedWindowRemembersItsNormalRectangle()
    {
        Sandbox base;
        base.MakeFolder("config");
        base.Write("config/設定_オプション.ini", "\"StateWndMain\",40,50,540,450,3\r\n");
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        window.ShowAsPlaced();
        QVERIFY(window.isMaximized());
        const WindowPlacement placement = window.QueryPlacement();
        QCOMPARE(placement.Show, int(WindowPlacement::Maximized));
        QCOMPARE(QRect(QPoint(placement.Left, placement.Top),
                     QPoint(placement.Right - 1, placement.Bottom - 1)),
            QRect(40, 50, 500, 400));
    }

    void aWindowLeftOnAMissingScreenComesBack()
    {
        Sandbox base;
        base.MakeFolder("config");
        base.Write("config/設定_オプション.ini", "\"StateWndMain\",90000,90000,90600,90400,1\r\n");
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        QCOMPARE(window.size(), QSize(600, 400));
        QVERIFY(window.screen()->availableGeometry().intersects(window.geometry()));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
