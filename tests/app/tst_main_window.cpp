#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "app/MainWindowLayout.h"
#include "app/QtUserPrompts.h"
#include "browse/Browser.h"
#include "browse/Navigation.h"
#include "browse/PictureView.h"
#include "browse/ZoomSteps.h"
#include "core/ProgramContext.h"
#include "platform/TerminationSignals.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <csignal>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A white picture with a black square of 100 x 100 whose left and top edges lie on odd
// columns and rows, so that halving it leaves a grey edge where it is averaged.
QImage WithSquare(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QPoint corner(size.width() / 2 + 1, size.height() / 2 + 1);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(corner + QPoint(x, y), qRgb(0, 0, 0));
    return image;
}

// Where the dark pixels of the picture in the view lie.
QRect DarkPart(const Browser& browser)
{
    const QImage& view = browser.Display().Image();
    const QRect picture = browser.ShownRect() & view.rect();
    QRect dark;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x)
            if (qGray(view.pixel(x, y)) < 100)
                dark |= QRect(x, y, 1, 1);
    return dark;
}

// Ctrl and the wheel turned one notch over the view at `at`, as the window system
// sends it.
void CtrlWheel(QWidget* view, QPoint at, int notches)
{
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
}

} // namespace

// The real window on Qt's offscreen platform: the placement goes in and out of the
// option file through it.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A first start opens centred at two thirds of the screen, never smaller than the
    // designed window, and fits pictures to the view.
    void firstStartOpensCentredAtTwoThirdsOfTheScreen()
    {
        Sandbox base;
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        QCOMPARE(window.windowTitle(), QStringLiteral("Vorn"));
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.AvailableArea();
        QVERIFY(area.isValid());
        QCOMPARE(window.geometry().center(), area.center());
        const QSize designed(639, 509 + window.menuBar()->height());
        QCOMPARE(
            window.size(), QSize(area.width() * 2 / 3, area.height() * 2 / 3).expandedTo(designed));
        QVERIFY(window.Context().Options.CurrentFullMode);
        // Until a folder is open the view says how to open one, on screen and in words.
        auto* view = window.findChild<QWidget*>("Display");
        QCOMPARE(view->accessibleDescription(),
            QStringLiteral("フォルダを開くか、ここにドロップしてください F1: キー一覧"));
        const QImage shown = view->grab().toImage();
        int lit = 0;
        for (int y = shown.height() / 3; y < shown.height() * 2 / 3; ++y)
            for (int x = 0; x < shown.width(); ++x)
                lit += shown.pixel(x, y) != PictureView::Background() ? 1 : 0;
        QVERIFY(lit > 100);
        // The window cannot be made so small that the status line covers the lists.
        window.resize(200, 120);
        QTRY_COMPARE(window.centralWidget()->size(), MinimumClientSize());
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
            QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
            QVERIFY(window.close());
        }
        // Newer keys follow these.
        QVERIFY(base.Read("config/設定_オプション.ini")
                    .contains("\"StateWndMain\",40,50,540,450,1\r\n\"ExifOrientation\","
                              "1\r\n\"InterfaceLanguage\",0\r\n"));
    }

    // SIGTERM (a logout) and SIGHUP (a lost terminal) end the program as closing its
    // window does, even while a dialog is open: the dialog is cancelled, so that its
    // command goes on as a cancel leaves it, and the window then closes and saves its
    // placement. The handlers before come back when the program stops listening.
    void aSignalToEndClosesTheWindowAsTheUserWould_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aSignalToEndClosesTheWindowAsTheUserWould()
    {
        QFETCH(int, signal);
        Sandbox base;
        base.MakeFolder("config");
        base.Write("config/設定_オプション.ini", "\"StateWndMain\",40,50,540,450,1\r\n");
        RecordingPrompts prompts;
        struct sigaction before { };
        QCOMPARE(::sigaction(signal, nullptr, &before), 0);
        QByteArray saved;
        {
            MainWindow window(base.Path(), { {}, base.Path() }, prompts);
            window.ShowAsPlaced();
            QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
            window.move(70, 90);
            QTRY_VERIFY(window.QueryPlacement().Left >= 70);
            const WindowPlacement moved = window.QueryPlacement();
            saved = QStringLiteral("\"StateWndMain\",%1,%2,%3,%4,1\r\n")
                        .arg(moved.Left)
                        .arg(moved.Top)
                        .arg(moved.Right)
                        .arg(moved.Bottom)
                        .toLatin1();
            TerminationSignals endings({ SIGTERM, SIGHUP });
            QVERIFY(endings.IsListening());
            connect(&endings, &TerminationSignals::Received, &window,
                [&window](int) { window.CloseAsAsked(); });
            QDialog question(&window);
            question.setModal(true);
            // From inside the dialog's own loop, as a logout comes while a question waits.
            QTimer::singleShot(50, [signal] { ::kill(::getpid(), signal); });
            QCOMPARE(question.exec(), int(QDialog::Rejected));
            QVERIFY(window.isVisible());
            QTRY_VERIFY(!window.isVisible());
        }
        QVERIFY2(base.Read("config/設定_オプション.ini").contains(saved),
            base.Read("config/設定_オプション.ini").constData());
        struct sigaction after { };
        QCOMPARE(::sigaction(signal, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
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

    // A file name that looks like markup is shown as the text it is, in the status
    // line and in the question that asks whether to delete it.
    void namesAreShownAsText()
    {
        Sandbox base;
        const QString name = QStringLiteral("<b>x<font color=white>hidden.jpg");
        base.MakeFolder("src");
        base.Write("src/" + name, Encode(Gradient(4, 4), "bmp"));
        QtUserPrompts prompts;
        MainWindow window(base.Path(), { { base.FilePath("src") }, base.Path() }, prompts);
        prompts.SetParent(&window);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        auto* bar = window.findChild<QLabel*>("BarText");
        QVERIFY(bar->text().contains("1/1 " + name));
        QCOMPARE(bar->textFormat(), Qt::PlainText);
        // A screen reader tells the panes apart, and hears which picture is shown.
        QCOMPARE(window.findChild<QWidget*>("FolderList")->accessibleName(), "ページ内フォルダ");
        QCOMPARE(window.findChild<QWidget*>("Pages")->accessibleName(), "ページ一覧");
        QCOMPARE(window.findChild<QWidget*>("Display")->accessibleName(), "画像");
        QCOMPARE(window.findChild<QWidget*>("Display")->accessibleDescription(), name);

        window.Context().Options.DelCaution = 1;
        QString asked;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, &window, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            asked = box->text();
            format = box->textFormat();
            box->reject();
        });
        QTest::keyClick(window.findChild<QWidget*>("Pages"), Qt::Key_Delete);
        QCOMPARE(asked, base.FilePath("src/") + name + "を削除しますか？");
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(base.Exists("src/" + name));
    }

    // F11 puts the picture alone on the screen: the menus and panes go, the view takes
    // all but the status line, and the sorting keys act as ever. F11 or Escape brings
    // the window back as it was, and a quit meanwhile keeps the window's own place.
    void thePictureAloneKeepsTheSortingKeys()
    {
        Sandbox base;
        base.MakeFolder("src");
        base.MakeFolder("cats");
        for (const char* name : { "src/a.bmp", "src/b.bmp" })
            base.Write(name, Encode(Gradient(8, 8), "bmp"));
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { { base.FilePath("src") }, base.Path() }, prompts);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        window.Context().Slots.Slot(0, 1).FolderName = QStringLiteral("cats");
        window.Context().Slots.Slot(0, 1).FolderPath = base.FilePath("cats/");
        const QRect before = window.geometry();
        auto* view = window.findChild<QWidget*>("Display");
        auto* bar = window.findChild<QLabel*>("BarText");
        auto* pages = window.findChild<QWidget*>("Pages");
        pages->setFocus();
        QTest::keyClick(pages, Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        QVERIFY(window.ShowsPictureAlone());
        QVERIFY(!window.menuBar()->isVisible());
        QVERIFY(!pages->isVisible() && !window.findChild<QWidget*>("FolderList")->isVisible());
        const QSize client = window.centralWidget()->size();
        QTRY_COMPARE(view->geometry(), QRect(0, 0, client.width(), client.height() - 17));
        QVERIFY(bar->isVisible());
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_1);
        QTRY_VERIFY(base.Exists("cats/a.bmp"));
        QVERIFY(bar->text().contains("1/1 b.bmp"));
        // The menus' keys work with the menus hidden.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(base.Exists("src/a.bmp") && !base.Exists("cats/a.bmp"));
        QTest::keyClick(view, Qt::Key_1);
        QTRY_VERIFY(base.Exists("cats/a.bmp"));
        QTest::keyClick(view, Qt::Key_F1);
        QTRY_VERIFY(window.findChild<QPlainTextEdit*>("HelpText") != nullptr);
        window.findChild<QPlainTextEdit*>("HelpText")->window()->close();
        QCOMPARE(window.QueryPlacement().Show, WindowPlacement::Normal);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!window.isFullScreen());
        QVERIFY(window.menuBar()->isVisible() && pages->isVisible() && pages->hasFocus());
        QTRY_COMPARE(window.geometry(), before);
        QTest::keyClick(pages, Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        QTest::keyClick(view, Qt::Key_F11);
        QTRY_VERIFY(!window.isFullScreen() && pages->isVisible());
        // Escape in the window means nothing, as ever.
        QTest::keyClick(pages, Qt::Key_Escape);
        QVERIFY(!window.isFullScreen());
        // Full screen ended from outside (the window manager's own key) brings the
        // panes back too.
        QTest::keyClick(pages, Qt::Key_F11);
        QTRY_VERIFY(window.isFullScreen());
        window.showNormal();
        QTRY_VERIFY(!window.ShowsPictureAlone() && pages->isVisible());
    }

    // The plug-ins are tried while the window shows, so a plug-in that cannot be used
    // is named over the window, and the message takes its keys while the rest of
    // start-up waits: a key typed at once acts in the start folder afterwards.
    void aPluginMessageOverTheStartingWindowTakesItsKeys()
    {
        Sandbox base;
        base.MakeFolder("dll");
        base.Write("dll/ifBAD.spi", "not a library");
        base.MakeFolder("src");
        for (const char* name : { "src/a.bmp", "src/b.bmp" })
            base.Write(name, Encode(Gradient(4, 4), "bmp"));
        QtUserPrompts prompts;
        MainWindow window(base.Path(), { { base.FilePath("src") }, base.Path() }, prompts);
        prompts.SetParent(&window);
        window.ShowAsPlaced();
        QString told;
        QWidget* toldOver = nullptr;
        bool keyLost = false;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->windowHandle() == nullptr)
                return;
            // Still open after its Enter: the key went elsewhere.
            if (!told.isEmpty()) {
                keyLost = true;
                box->hide();
                return;
            }
            told = box->text();
            toldOver = box->parentWidget();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        answer.start(100);
        QVERIFY(window.IsStartingUp());
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        QVERIFY(!keyLost);
        QVERIFY2(told.endsWith("ifBAD.spi: 読み込めません"), qPrintable(told));
        QCOMPARE(toldOver, &window);
        QTRY_COMPARE(window.Context().State.Images.CurrentIndex, 2);
    }

    // A slot's key asks on the real window: Enter takes the default, Cancel, and
    // leaves the picture; OK makes the missing folder and sends the picture there. An
    // empty slot's key opens the folder editor, whose registration the list shows.
    void aSlotWithoutItsFolderAsksOnTheWindow()
    {
        Sandbox base;
        base.MakeFolder("src");
        for (const char* name : { "src/a.bmp", "src/b.bmp" })
            base.Write(name, Encode(Gradient(4, 4), "bmp"));
        const QString gone = base.FilePath("sorted/cats/");
        const QString registered = base.MakeFolder("dogs");
        base.MakeFolder("config");
        base.Write("config/設定_ページ.ini", "a\r\n");
        base.Write("config/設定_フォルダ.ini",
            ("\r\n\r\n\r\n\r\n\r\n\r\ncats\r\n" + gone + "\r\n").toUtf8());
        QtUserPrompts prompts;
        MainWindow window(base.Path(), { { base.FilePath("src") }, base.Path() }, prompts);
        prompts.SetParent(&window);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        QVERIFY(window.Pictures().WaitForPicture());
        QWidget* keys = window.findChild<QWidget*>("Pages");

        // Each modal dialog is answered once it is up; `answer` acts in it.
        QStringList asked;
        auto answerNext = [&](std::function<void(QWidget*)> answer) {
            QTimer::singleShot(0, &window, [&asked, answer] {
                QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    asked << box->text();
                answer(modal);
            });
        };
        answerNext([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::keyClick(keys, Qt::Key_3);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("3. cats\n" + gone), qPrintable(asked[0]));
        QVERIFY(!base.Exists("sorted"));
        QVERIFY(base.Exists("src/a.bmp"));

        answerNext([](QWidget* box) {
            QTest::mouseClick(
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::keyClick(keys, Qt::Key_3);
        QTRY_VERIFY(base.Exists("sorted/cats/a.bmp"));
        QVERIFY(!base.Exists("src/a.bmp"));

        // Slot 5 has nothing: OK opens its folder editor, where the user types a path.
        answerNext([&](QWidget* box) {
            QTimer::singleShot(0, &window, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget() != box);
                QWidget* editor = QApplication::activeModalWidget();
                QCOMPARE(editor->windowTitle(), QStringLiteral("フォルダ設定"));
                QTest::keyClicks(editor->findChild<QLineEdit*>("inputFolderName"), "dogs");
                auto* path = editor->findChild<QLineEdit*>("inputFolderPath");
                QTest::keyClicks(path, registered);
                QTest::keyClick(path, Qt::Key_Return);
            });
            QTest::mouseClick(
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok), Qt::LeftButton);
        });
        QTest::keyClick(keys, Qt::Key_5);
        QCOMPARE(asked.size(), 3);
        QVERIFY2(asked[2].startsWith("5 番に"), qPrintable(asked[2]));
        QCOMPARE(window.Context().Slots.Slot(0, 5).FolderPath, registered);
        auto* folders = window.findChild<QListWidget*>("FolderList");
        QCOMPARE(folders->item(5)->text(), QStringLiteral("5. dogs"));
        QVERIFY(base.Exists("src/b.bmp")); // the picture waits for the next key
        QVERIFY(base.Read("config/設定_フォルダ.ini").contains(registered.toUtf8()));
    }

    // A folder handed over by a second start while a dialog is open waits for the
    // dialog to close: the question on screen is about the picture it names.
    void aHandedOverFolderWaitsForTheOpenDialog()
    {
        Sandbox base;
        base.MakeFolder("first");
        const QString second = base.MakeFolder("second");
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { { base.FilePath("first") }, base.Path() }, prompts);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        QDialog question(&window);
        QTimer::singleShot(0, &question, [&] {
            window.OpenHandedOver(second);
            QTest::qWait(300);
            QCOMPARE(window.Context().State.Images.SourceFolder, base.FilePath("first/"));
            question.reject();
        });
        question.exec();
        QTRY_COMPARE(window.Context().State.Images.SourceFolder, second);
        QVERIFY(window.windowTitle().endsWith("[ " + second + " ]"));
    }

    // Ctrl and the wheel, Z and X zoom in steps of the picture's stored size around the
    // pointer, from the picture decoded for the view until the whole one arrives; the
    // level shows in the status line; dragging and Shift+arrows pan; Enter goes to fit
    // and from there to actual size; the zoom goes with its picture unless the option
    // keeps it.
    void theViewZoomsAroundThePointer()
    {
        Sandbox base;
        base.MakeFolder("src");
        const QSize stored(2400, 2400);
        for (const char* name : { "src/a.bmp", "src/b.bmp" })
            base.Write(name, Encode(WithSquare(stored), "bmp"));
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { { base.FilePath("src") }, base.Path() }, prompts);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        Browser& browser = window.Pictures();
        QVERIFY(browser.WaitForPicture());
        const MainWindowState& state = window.Context().State;
        auto* view = window.findChild<QWidget*>("Display");
        QVERIFY(window.Context().Options.CurrentFullMode);
        QVERIFY(browser.Picture1().Width() < stored.width()); // decoded for the view
        QCOMPARE(browser.StoredSize(), stored);
        const QString fitStatus = window.StatusText();
        QVERIFY(!fitStatus.contains('%'));

        // The picture's point under the pointer stays there, the square as large as the
        // level says.
        const QPoint middle = DarkPart(browser).center();
        auto pointUnder = [&] {
            const QRect shown = browser.ShownRect();
            return QPointF(double(middle.x() - shown.x()) * stored.width() / shown.width(),
                double(middle.y() - shown.y()) * stored.height() / shown.height());
        };
        const QPointF under = pointUnder();
        // One pixel at fit is this many of the picture.
        const double fitPixel = double(stored.width()) / browser.ShownSize().width();
        QTest::mouseMove(view, middle);
        CtrlWheel(view, middle, 1);
        const int first = state.Zoom;
        QVERIFY(first >= 25);
        QCOMPARE(window.StatusText(), fitStatus.trimmed() + QStringLiteral(" %1%").arg(first));
        auto squareAt = [&](int percent) {
            QCOMPARE(state.Zoom, percent);
            const QRect dark = DarkPart(browser);
            QVERIFY2(
                std::abs(dark.width() - percent) <= 2 && std::abs(dark.height() - percent) <= 2,
                qPrintable(QStringLiteral("%1 x %2 at %3%")
                               .arg(dark.width())
                               .arg(dark.height())
                               .arg(percent)));
            const QPointF moved = pointUnder() - under;
            QVERIFY(std::abs(moved.x()) <= fitPixel && std::abs(moved.y()) <= fitPixel);
        };
        squareAt(first);
        QTest::keyClick(view, Qt::Key_Z);
        const int second = state.Zoom;
        QVERIFY(second > first);
        squareAt(second);
        CtrlWheel(view, middle, 2);
        QVERIFY(state.Zoom > second);
        QTest::keyClick(view, Qt::Key_X);
        QTest::keyClick(view, Qt::Key_X);
        squareAt(second);
        // The whole picture replaces the one decoded for the view.
        QTRY_COMPARE(browser.Picture1().Width(), stored.width());
        squareAt(second);

        // At 50 % the square's odd edge, nearest neighbour at first, turns grey once the
        // smooth reduction is made.
        while (state.Zoom != 50)
            QTest::keyClick(view, state.Zoom < 50 ? Qt::Key_Z : Qt::Key_X);
        squareAt(50);
        auto greyEdge = [&] {
            const QImage image = browser.Display().Image();
            const QRect dark = DarkPart(browser);
            const int grey = qGray(image.pixel(dark.left() - 1, dark.center().y()));
            return grey > 60 && grey < 200;
        };
        QTRY_VERIFY(greyEdge());

        // Dragging pans, Shift+arrows slide, and the pan stays in its range.
        const QPoint pan(state.PanX, state.PanY);
        QTest::mousePress(view, Qt::LeftButton, {}, middle);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(view, middle + QPoint(-8 * step, -4 * step));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(-40, -20));
        QCOMPARE(QPoint(state.PanX, state.PanY), pan + QPoint(-40, -20));
        QCOMPARE(state.Images.CurrentIndex, 1); // a drag, not a click
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(state.PanX, pan.x() - 40 - Navigation::kFastKeyStep);
        for (int step = 0; step < 100; ++step)
            QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(state.PanX, 0);

        // Enter goes to fit, then to actual size, as ever.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(state.Zoom, 0);
        QVERIFY(window.Context().Options.CurrentFullMode);
        QCOMPARE(window.StatusText(), fitStatus);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!window.Context().Options.CurrentFullMode);
        QCOMPARE(browser.ShownSize(), stored);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(window.Context().Options.CurrentFullMode);

        // Z with the pointer off the picture zooms around the view's middle; the next
        // picture comes at fit, unless the user keeps the zoom.
        QTest::mouseMove(view, QPoint(view->width() - 2, view->height() - 2));
        QTest::keyClick(view, Qt::Key_Z);
        QVERIFY(state.Zoom != 0);
        const QRect shown = browser.ShownRect();
        const QPointF centre(view->width() / 2.0, view->height() / 2.0);
        QVERIFY(shown.contains(centre.toPoint()));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(browser.WaitForPicture());
        QCOMPARE(state.Images.CurrentIndex, 2);
        QCOMPARE(state.Zoom, 0);
        QVERIFY(!window.StatusText().contains('%'));
        window.Context().Options.KeepZoom = 1;
        QTest::keyClick(view, Qt::Key_Z);
        QTest::keyClick(view, Qt::Key_Z);
        const int kept = state.Zoom;
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(browser.WaitForPicture());
        QCOMPARE(state.Images.CurrentIndex, 1);
        QCOMPARE(state.Zoom, kept);
        QVERIFY(window.StatusText().endsWith(QStringLiteral(" %1%").arg(kept)));
        QCOMPARE(browser.ShownSize(), zoom::ShownSize(stored, kept / 100.0));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
