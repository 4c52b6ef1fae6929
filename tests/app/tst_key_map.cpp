// Mouse actions go through the window system's side of Qt, as a real mouse's do: that
// is where a second press within the double-click time becomes a double-click.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/HelpWindow.h"
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "browse/Browser.h"
#include "browse/OpenCommands.h"
#include "browse/PictureView.h"
#include "core/ProgramContext.h"
#include "pages/FolderEditor.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QWindow>

using namespace vorn;
using namespace vorn::test;

namespace {

// The real window on the offscreen platform over a folder of five pictures, with
// slots 1 and 2 of page 0 pointing at folders of their own and three pages.
// Pictures show at actual size.
struct Sorter {
    explicit Sorter(QSize picture = { 8, 8 }, int pictures = 5)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(base.Path() + "data"));
        source = base.MakeFolder("src");
        for (int i = 1; i <= pictures; ++i)
            base.Write(QStringLiteral("src/p%1.jpg").arg(i),
                Encode(Gradient(picture.width(), picture.height()), "bmp"));
        one = base.MakeFolder("one");
        two = base.MakeFolder("two");
        base.MakeFolder("config");
        base.Write("config/設定_ページ.ini", "a\r\nb\r\nc\r\n");
        base.Write("config/設定_フォルダ.ini",
            ("\r\n\r\none\r\n" + one + "\r\ntwo\r\n" + two + "\r\n").toUtf8());
        // A returning user's options: pictures at actual size, the window as designed.
        base.Write("config/設定_オプション.ini", "\"CurrentFullMode\",0\r\n");
        window = std::make_unique<MainWindow>(
            base.Path(), LaunchArguments { { source }, base.Path() }, prompts);
        window->ShowAsPlaced();
        pages = window->findChild<QListWidget*>("Pages");
        display = window->findChild<QWidget*>("Display");
        // The start folder opens once the window has shown.
        QVERIFY(QTest::qWaitFor([this] { return !window->IsStartingUp(); }));
        window->Pictures().WaitForPicture();
    }

    ProgramContext& C() { return window->Context(); }
    int Current() { return C().State.Images.CurrentIndex; }
    int Page() { return C().Pages.CurrentPage; }

    void Send(
        QEvent::Type type, int key, Qt::KeyboardModifiers mods, bool repeat = false, ulong time = 0)
    {
        QKeyEvent event(type, key, mods, QString(), repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(pages, &event);
    }
    // At the window, as the keyboard's keys come in.
    void SendAtWindow(QEvent::Type type, int key, bool repeat, ulong time)
    {
        QKeyEvent event(type, key, {}, QString(), repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(window->windowHandle(), &event);
    }
    void Tap(int key, Qt::KeyboardModifiers mods = {})
    {
        Send(QEvent::KeyPress, key, mods);
        Send(QEvent::KeyRelease, key, mods);
    }

    Sandbox base;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;
    QListWidget* pages = nullptr;
    QWidget* display = nullptr;
    QString source;
    QString one;
    QString two;
};

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

} // namespace

// The key map driven through real key events on the real window.
class KeyMapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrowsByCursorMode()
    {
        Sorter s({ 1000, 900 });
        QCOMPARE(s.Current(), 1);
        s.Tap(Qt::Key_Right); // mode 1: the arrows step and change the page
        QCOMPARE(s.Current(), 2);
        s.Tap(Qt::Key_Left);
        QCOMPARE(s.Current(), 1);
        s.Tap(Qt::Key_Down);
        QCOMPARE(s.Page(), 1);
        QCOMPARE(s.pages->currentRow(), 1);
        s.Tap(Qt::Key_Up);
        QCOMPARE(s.Page(), 0);
        QVERIFY(s.window->Pictures().WaitForPicture());
        s.Send(QEvent::KeyPress, Qt::Key_Shift, kShift); // held Shift: faster sliding
        s.Tap(Qt::Key_Right, kShift); // Shift with an arrow slides instead
        s.Send(QEvent::KeyRelease, Qt::Key_Shift, {});
        QCOMPARE(s.Current(), 1);
        QCOMPARE(s.C().State.PanX, -90);

        s.C().Options.CursorKeyMode = 0; // every arrow slides
        s.Tap(Qt::Key_Right);
        s.Tap(Qt::Key_Down);
        QCOMPARE(s.Current(), 1);
        QCOMPARE(s.Page(), 0);
        QCOMPARE(s.C().State.PanX, -120);
        QCOMPARE(s.C().State.PanY, -30);
        s.Tap(Qt::Key_Space);
        QCOMPARE(s.Current(), 2);
    }

    // Tab and Shift+Tab go through every control in the order they stand, each named
    // by what it does; wherever the focus is, the sorting keys do what they always do,
    // and a focused button is never pressed by them.
    void tabReachesEveryControlAndTheKeysStillSort()
    {
        Sorter s;
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        auto* folders = s.window->findChild<QListWidget*>("FolderList");
        folders->setFocus();
        auto name = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        const QStringList order { "ページ内フォルダ", "画像削除", "引き伸ばし", "転送切替",
            "転送ロック", "ページ一覧", "ページを上へ", "ページを下へ", "新しいページ",
            "ページを削除", "画像" };
        QStringList forward;
        QStringList backward;
        for (int i = 0; i < order.size(); ++i) {
            forward << name(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), folders);
        for (int i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, kShift);
            backward.prepend(name(QApplication::focusWidget()));
        }
        QCOMPARE(forward, order);
        QCOMPARE(backward, order);

        const auto pageNames = s.C().Pages.PageNames;
        for (int i = 0; i < order.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            const int before = s.Current();
            QTest::keyClick(focused, Qt::Key_Space);
            QCOMPARE(s.Current(), before % 5 + 1);
            QTest::keyClick(focused, Qt::Key_Space, kShift);
            QCOMPARE(s.Current(), before);
            QTest::keyClick(focused, Qt::Key_Return); // fits or shows at actual size
            QCOMPARE(QApplication::focusWidget(), focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QVERIFY(s.C().Pages.PageNames == pageNames); // ▲ ▼ were not pressed
        QCOMPARE(s.C().Pages.PageCount, 3); // nor 新規 and 削除
        QVERIFY(s.prompts.messages.isEmpty());
        // A digit on a focused button sends the picture.
        auto* up = s.window->findChild<QWidget*>("comSwapUp");
        up->setFocus(Qt::TabFocusReason);
        QTest::keyClick(up, Qt::Key_1);
        QTRY_VERIFY(QDir(s.one).entryList(QDir::Files).size() == 1);
        QCOMPARE(s.C().State.Images.ImageCount(), 4);

        // A free slot's row shows its number alone but is read as unregistered.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(folders);
        QStringList rows;
        for (int i = 0; i < list->childCount(); ++i)
            rows << list->child(i)->text(QAccessible::Name);
        QCOMPARE(rows.mid(0, 4), (QStringList { "0. 未登録", "1. one", "2. two", "3. 未登録" }));
        QCOMPARE(folders->item(0)->text(), QStringLiteral("0. "));
    }

    void spaceBackspaceAndPages()
    {
        Sorter s;
        s.Tap(Qt::Key_Space, kShift);
        QCOMPARE(s.Current(), 5);
        s.Tap(Qt::Key_Backspace, kCtrl);
        QCOMPARE(s.Current(), 4);
        s.Tap(Qt::Key_Space);
        QCOMPARE(s.Current(), 5);
        // Home and End show the first and the last picture; with Shift they do nothing.
        s.Tap(Qt::Key_Home);
        QCOMPARE(s.Current(), 1);
        s.Tap(Qt::Key_End, kShift);
        QCOMPARE(s.Current(), 1);
        s.Tap(Qt::Key_End);
        QCOMPARE(s.Current(), 5);

        s.Tap(Qt::Key_Minus); // page 0 back to the last page
        QCOMPARE(s.Page(), 2);
        s.Tap(Qt::Key_Plus, kKeypad); // and on to page 0
        QCOMPARE(s.Page(), 0);
        s.Tap(Qt::Key_Plus, kShift); // the main block's plus key
        QCOMPARE(s.Page(), 1);
        s.Tap(Qt::Key_Equal); // unshifted: nothing
        QCOMPARE(s.Page(), 1);
        s.Tap(Qt::Key_Underscore, kShift); // the minus key with Shift: still back
        QCOMPARE(s.Page(), 0);

        Sorter empty({ 8, 8 }, 0);
        empty.Tap(Qt::Key_Space);
        empty.Tap(Qt::Key_End);
        QCOMPARE(empty.Current(), 0);
        empty.Tap(Qt::Key_Minus, kKeypad);
        QCOMPARE(empty.Page(), 2);
    }

    void digitsTheLockAndSlotFolders()
    {
        Sorter s;
        s.Tap(Qt::Key_NumberSign, kShift); // Shift+3 on a US layout
        s.Tap(Qt::Key_1, kAlt);
        QCOMPARE(s.base.Entries("one"), QStringList {});
        s.Tap(Qt::Key_1);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QCOMPARE(s.Current(), 1);
        QCOMPARE(s.C().State.Images.ImageName(1), QStringLiteral("p2.jpg"));

        s.Tap(Qt::Key_L);
        QVERIFY(s.window->StatusText().contains(" < 転送・削除ロック > "));
        s.Tap(Qt::Key_1, kKeypad);
        s.Tap(Qt::Key_Delete);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QCOMPARE(s.C().State.Images.ImageCount(), 4);
        s.Tap(Qt::Key_2, kCtrl); // opening a slot's folder is not locked
        QCOMPARE(s.C().State.Images.SourceFolder, s.two);
        s.Tap(Qt::Key_L);
        QVERIFY(!s.window->StatusText().contains("ロック"));
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // The modifiers of a chord are those held when its key went down, in whichever
    // order the keys are let go. "+" presses, "-" lets go; a digit with Shift held
    // arrives as its US-layout symbol, as the keyboard sends it.
    void chordsKeepTheModifiersOfTheirPress_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("moved"); // p1.jpg went into slot 1's folder
        QTest::addColumn<bool>("opened"); // slot 2's folder became the source folder
        QTest::newRow("Ctrl let go before the digit")
            << QStringList { "+Ctrl", "+2", "-Ctrl", "-2" } << false << true;
        QTest::newRow("the digit let go before Ctrl")
            << QStringList { "+Ctrl", "+2", "-2", "-Ctrl" } << false << true;
        QTest::newRow("Ctrl pressed after the digit")
            << QStringList { "+1", "+Ctrl", "-1", "-Ctrl" } << true << false;
        QTest::newRow("Shift let go before the digit")
            << QStringList { "+Shift", "+1", "-Shift", "-1" } << false << false;
        QTest::newRow("Shift pressed after the digit")
            << QStringList { "+1", "+Shift", "-1", "-Shift" } << true << false;
    }
    void chordsKeepTheModifiersOfTheirPress()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, moved);
        QFETCH(bool, opened);
        Sorter s;
        Qt::KeyboardModifiers held;
        for (const QString& step : keys) {
            const bool press = step.startsWith(u'+');
            const QString name = step.mid(1);
            int key = 0;
            Qt::KeyboardModifier modifier = Qt::NoModifier;
            if (name == u"Ctrl") {
                key = Qt::Key_Control;
                modifier = Qt::ControlModifier;
            } else if (name == u"Shift") {
                key = Qt::Key_Shift;
                modifier = Qt::ShiftModifier;
            } else if (held & Qt::ShiftModifier) {
                key = name == u"1" ? Qt::Key_Exclam : Qt::Key_At;
            } else {
                key = Qt::Key_0 + name.toInt();
            }
            if (modifier != Qt::NoModifier)
                held.setFlag(modifier, press);
            s.Send(press ? QEvent::KeyPress : QEvent::KeyRelease, key, held);
        }
        QCOMPARE(s.base.Entries("one"), moved ? QStringList { "p1.jpg" } : QStringList {});
        QCOMPARE(s.C().State.Images.SourceFolder, opened ? s.two : s.source);
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // Alt with the page list's own keys moves nothing by itself: the highlighted page
    // stays the current one, and a digit sends the picture into the page on show.
    void altKeysKeepTheHighlightOnTheCurrentPage_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("Alt+Down: the next page, by the key map") << int(Qt::Key_Down) << 2;
        QTest::newRow("Alt+End") << int(Qt::Key_End) << 1;
        QTest::newRow("Alt+Home") << int(Qt::Key_Home) << 1;
        QTest::newRow("Alt+Up: the previous page") << int(Qt::Key_Up) << 0;
        QTest::newRow("Alt+PageDown") << int(Qt::Key_PageDown) << 1;
    }
    void altKeysKeepTheHighlightOnTheCurrentPage()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        Sorter s;
        const QStringList folders { s.one, s.two, s.base.MakeFolder("three") };
        for (int p = 0; p < 3; ++p)
            s.C().Slots.Slot(p, 1).FolderPath = folders[p];
        s.Tap(Qt::Key_Plus, kKeypad);
        QCOMPARE(s.Page(), 1);
        s.Tap(key, kAlt);
        QCOMPARE(s.Page(), page);
        QCOMPARE(s.pages->currentRow(), page);
        s.Tap(Qt::Key_1);
        QVERIFY(QFile::exists(folders[page] + "p1.jpg"));
    }

    // A click on a slot row is a press and a release of the same button on that row:
    // a double-click sends one picture, and dragging off the row sends none.
    void slotRowClicksAreWholeClicks()
    {
        Sorter s;
        auto* slots = s.window->findChild<QListWidget*>("FolderList");
        QWidget* rows = slots->viewport();
        const QPoint slotOne = slots->visualItemRect(slots->item(1)).center();
        const QPoint slotFive = slots->visualItemRect(slots->item(5)).center();

        QTest::mouseDClick(rows, Qt::LeftButton, {}, slotOne);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QCOMPARE(s.C().State.Images.ImageCount(), 4);

        QTest::mousePress(rows, Qt::LeftButton, {}, slotOne);
        QTest::mouseMove(rows, slotFive);
        QTest::mouseRelease(rows, Qt::LeftButton, {}, slotFive);
        QTest::mousePress(rows, Qt::LeftButton, {}, slotOne);
        QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(-40, slotOne.y()));
        QTest::mousePress(rows, Qt::RightButton, {}, slotOne);
        QTest::mouseRelease(rows, Qt::RightButton, {}, slotFive);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QCOMPARE(s.C().State.Images.ImageCount(), 4);
        QVERIFY(s.prompts.messages.isEmpty());

        QTest::mouseClick(rows, Qt::LeftButton, {}, slotOne);
        QCOMPARE(s.base.Entries("one"), (QStringList { "p1.jpg", "p2.jpg" }));
    }

    // Stepping onto a picture that cannot be decoded takes the previous one off the
    // view and says so, through Enter and a resize too.
    void aDamagedPictureIsNeverShownAsThePreviousOne()
    {
        Sorter s({ 64, 64 });
        const QByteArray jpeg = Encode(Gradient(64, 64), "jpg");
        s.base.Write("src/p2.jpg", jpeg.left(jpeg.size() / 2));
        auto hasNotice = [&] {
            const QImage shown = s.display->grab().toImage();
            // The middle rows; the reason's line may be as wide as the view.
            const QRect middle(0, shown.height() / 3, shown.width(), shown.height() / 3);
            bool text = false;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb pixel = shown.pixel(x, y) & 0xFFFFFF;
                    if (pixel == (PictureView::Background() & 0xFFFFFF))
                        continue;
                    // Anything but the background is the notice's grey text, near the middle.
                    if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)
                        || !middle.contains(x, y))
                        return false;
                    text = true;
                }
            }
            return text;
        };
        auto showsColour = [&] {
            const QImage shown = s.display->grab().toImage();
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb pixel = shown.pixel(x, y);
                    if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))
                        return true;
                }
            }
            return false;
        };
        QVERIFY(!hasNotice());
        QVERIFY(showsColour());
        s.Tap(Qt::Key_Space);
        // While it is decoded the view is empty, never the picture before.
        QVERIFY(!showsColour());
        // Stepping counts the picture as shown, so its name and size stay in the status
        // line and it can be sorted away.
        QVERIFY(s.window->StatusText().startsWith("[移動] 2/5 p2.jpg "));
        QVERIFY(s.window->Pictures().WaitForPicture());
        QVERIFY(hasNotice());
        // A screen reader hears it too, with the reason.
        QVERIFY(s.display->accessibleDescription().startsWith(
            QStringLiteral("この画像は表示できません p2.jpg (")));
        s.Tap(Qt::Key_Return);
        QVERIFY(hasNotice());
        s.window->resize(s.window->size() + QSize(60, 40));
        QVERIFY(hasNotice());
        s.Tap(Qt::Key_Space);
        QVERIFY(!hasNotice());
    }

    // Ctrl+Z takes the last transfer back, whatever the lock says, once per press; the
    // 編集 menu names what it would undo, and the status bar says what was done.
    void ctrlZUndoesTheLastTransfer()
    {
        Sorter s;
        QAction* undo = s.window->menuBar()->actions()[1]->menu()->actions().first();
        QCOMPARE(undo->text(), QStringLiteral("元に戻す(&U)"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        auto* lastAction = s.window->findChild<QLabel*>("LastAction");
        // A screen reader finds both texts in a status bar. (That it hears each change
        // needs a real accessibility bridge: the whole-program suite listens for it.)
        QWidget* statusLine = lastAction->parentWidget();
        QCOMPARE(QAccessible::queryAccessibleInterface(statusLine)->role(), QAccessible::StatusBar);
        QCOMPARE(statusLine->accessibleName(), QStringLiteral("状態"));
        QCOMPARE(s.window->findChild<QLabel*>("BarText")->parentWidget(), statusLine);
        s.Tap(Qt::Key_1);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QCOMPARE(lastAction->text().trimmed(), QStringLiteral("p1.jpg → one"));
        QVERIFY(lastAction->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("元に戻す: p1.jpg の移動(&U)"));
        QVERIFY(undo->isEnabled());

        s.Tap(Qt::Key_L); // the lock does not stop an undo
        if (!QTest::qWaitForWindowActive(s.window.get()))
            QSKIP("the window cannot take the keyboard here");
        QTest::keyClick(s.pages, Qt::Key_Z, kCtrl);
        QCOMPARE(s.base.Entries("one"), QStringList {});
        QVERIFY(s.base.Exists("src/p1.jpg"));
        QCOMPARE(s.C().State.Images.ImageCount(), 5);
        QCOMPARE(s.C().State.Images.ImageName(s.Current()), QStringLiteral("p1.jpg"));
        QCOMPARE(lastAction->text().trimmed(), QStringLiteral("元に戻しました: p1.jpg"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // A held digit transfers once, at its release, however the system reports the
    // holding: as release-press pairs the toolkit marks as repeats, or as presses alone
    // (X's detectable auto-repeat), which the toolkit cannot tell from new ones. The
    // keys come in at the window, as the keyboard's do.
    void holdingADigitTransfersOnce_data()
    {
        QTest::addColumn<bool>("pairs");
        QTest::newRow("release-press pairs") << true;
        QTest::newRow("presses only") << false;
    }
    void holdingADigitTransfersOnce()
    {
        QFETCH(bool, pairs);
        Sorter s;
        QWindow* window = s.window->windowHandle();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::simulateEvent(window, true, Qt::Key_1, {}, "1", false);
        for (int i = 0; i < 5; ++i) {
            if (pairs)
                QTest::simulateEvent(window, false, Qt::Key_1, {}, "1", true);
            QTest::simulateEvent(window, true, Qt::Key_1, {}, "1", pairs);
        }
        QCOMPARE(s.base.Entries("one"), QStringList {});
        QTest::simulateEvent(window, false, Qt::Key_1, {}, "1", false);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QCOMPARE(s.C().State.Images.ImageCount(), 4);
    }

    // A dialog that opens while a key is held gets neither its repeats nor its release,
    // and the key, let go in the dialog, does not act in the window either; what the
    // user then types into the dialog reaches it.
    void aHeldKeyStaysOutOfADialog()
    {
        Sorter s;
        QWindow* window = s.window->windowHandle();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::simulateEvent(window, true, Qt::Key_2, {}, "2", false);
        QDialog dialog(s.window.get());
        auto* name = new QLineEdit(&dialog);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        name->setFocus();
        QWindow* dialogWindow = dialog.windowHandle();
        for (int i = 0; i < 3; ++i)
            QTest::simulateEvent(dialogWindow, true, Qt::Key_2, {}, "2", false);
        QTest::simulateEvent(dialogWindow, false, Qt::Key_2, {}, "2", false);
        QCOMPARE(name->text(), QString());
        QTest::keyClick(dialogWindow, Qt::Key_A, {}, -1);
        QCOMPARE(name->text(), QStringLiteral("a"));
        dialog.close();
        QCOMPARE(s.base.Entries("two"), QStringList {});
        QCOMPARE(s.C().State.Images.ImageCount(), 5);
    }

    // Keys pressed before a dialog came on screen were meant for the window: they never
    // reach the dialog, and neither do their repeats. Keys pressed once it shows do.
    void keysPressedBeforeADialogShowsStayOut()
    {
        Sorter s;
        QVERIFY(QTest::qWaitForWindowActive(s.window->windowHandle()));
        QElapsedTimer since;
        since.start();
        const ulong start = 100000;
        s.SendAtWindow(QEvent::KeyPress, Qt::Key_Shift, false, start); // sets the clock
        s.SendAtWindow(QEvent::KeyRelease, Qt::Key_Shift, false, start + 1);
        QTest::qWait(50);
        QDialog dialog(s.window.get());
        auto* name = new QLineEdit(&dialog);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        name->setFocus();
        QWindow* at = dialog.windowHandle();
        auto send = [at](QEvent::Type type, int key, const QString& text, ulong time) {
            QKeyEvent event(type, key, {}, text);
            event.setTimestamp(time);
            QApplication::sendEvent(at, &event);
        };
        // Typed before it showed, and held while it came up: the events arrive late, as
        // from a busy machine.
        send(QEvent::KeyPress, Qt::Key_3, "3", start + 2);
        send(QEvent::KeyPress, Qt::Key_3, "3", start + ulong(since.elapsed()));
        send(QEvent::KeyRelease, Qt::Key_3, "3", start + ulong(since.elapsed()));
        QCOMPARE(name->text(), QString());
        const ulong now = start + ulong(since.elapsed()) + 20;
        send(QEvent::KeyPress, Qt::Key_4, "4", now);
        send(QEvent::KeyRelease, Qt::Key_4, "4", now + 50);
        QCOMPARE(name->text(), QStringLiteral("4"));
    }

    // Repeats that piled up while a step was drawn are dropped, not replayed, whether
    // the toolkit marked them as repeats or they came as presses alone.
    void piledUpRepeatsAreDropped_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("marked as repeats") << true;
        QTest::newRow("presses only") << false;
    }
    void piledUpRepeatsAreDropped()
    {
        QFETCH(bool, marked);
        Sorter s;
        QVERIFY(QTest::qWaitForWindowActive(s.window->windowHandle()));
        s.SendAtWindow(QEvent::KeyPress, Qt::Key_Space, false, 5000);
        QCOMPARE(s.Current(), 2);
        s.SendAtWindow(QEvent::KeyPress, Qt::Key_Space, marked, 4990);
        QCOMPARE(s.Current(), 2);
        s.SendAtWindow(QEvent::KeyPress, Qt::Key_Space, marked, 5600);
        QCOMPARE(s.Current(), 3);
        s.SendAtWindow(QEvent::KeyRelease, Qt::Key_Space, false, 5700);
    }

    void moveModeAfterACopy()
    {
        Sorter s;
        s.Tap(Qt::Key_C);
        QVERIFY(s.window->StatusText().startsWith("[コピー] "));
        s.Tap(Qt::Key_1);
        QVERIFY(s.window->StatusText().endsWith("< one へコピー済>"));
        s.Tap(Qt::Key_1); // the same slot again: nothing
        QCOMPARE(s.prompts.duplicateQuestions, 0);
        s.Tap(Qt::Key_M);
        QVERIFY(s.window->StatusText().startsWith("[移動] "));
        QVERIFY(!s.window->StatusText().contains("コピー済"));
        s.Tap(Qt::Key_1); // accepted again: the name now exists there, so the dialog asks
        QCOMPARE(s.prompts.duplicateQuestions, 1);
    }

    void deleteAsksWhenSet()
    {
        Sorter s;
        s.C().Options.DelCaution = 1;
        s.Tap(Qt::Key_Delete);
        QCOMPARE(s.prompts.questions.size(), 1);
        QCOMPARE(s.prompts.questions[0].text, s.source + "p1.jpg" + "を削除しますか？");
        QVERIFY(s.base.Exists("src/p1.jpg"));
        s.prompts.answerOk = true;
        s.window->findChild<QPushButton*>("comDelete")->click();
        QVERIFY(!s.base.Exists("src/p1.jpg"));
        QCOMPARE(s.C().State.Images.ImageCount(), 4);
        QCOMPARE(s.window->focusWidget(), static_cast<QWidget*>(s.pages));

        s.C().Options.DelCaution = 0;
        s.window->findChild<QPushButton*>("comResize")->click();
        QVERIFY(s.C().Options.CurrentFullMode);
        s.Tap(Qt::Key_Return);
        QVERIFY(!s.C().Options.CurrentFullMode);
    }

    void clickOrDragOnTheView()
    {
        Sorter s({ 1000, 900 });
        QTest::mouseClick(s.display, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(s.Current(), 2);
        QTest::mouseClick(s.display, Qt::RightButton, {}, QPoint(50, 50));
        QCOMPARE(s.Current(), 1);
        QVERIFY(s.window->Pictures().WaitForPicture());
        QTest::mousePress(s.display, Qt::LeftButton, {}, QPoint(200, 200));
        for (int x = 190; x >= 160; x -= 10) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 200),
                s.display->mapToGlobal(QPointF(x, 200)), Qt::NoButton, Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(s.display, &move);
        }
        QTest::mouseRelease(s.display, Qt::LeftButton, {}, QPoint(160, 200));
        QCOMPARE(s.Current(), 1);
        QCOMPARE(s.C().State.PanX, -40);
    }

    void aDropOpensTheFirstItemsFolder()
    {
        Sorter s;
        const QString other = s.base.MakeFolder("other");
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            s.base.Write(QStringLiteral("other/") + name, Encode(Gradient(4, 4), "bmp"));
        s.base.Write("other/notes.txt", "text");

        QMimeData refused;
        refused.setUrls({ QUrl::fromLocalFile(other + "notes.txt") });
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &refused, Qt::LeftButton, {});
        QApplication::sendEvent(s.display, &enter);
        QVERIFY(!enter.isAccepted());

        QMimeData pictures;
        pictures.setUrls({ QUrl::fromLocalFile(other + "b.jpg"),
            QUrl::fromLocalFile(other + "a.jpg"), QUrl::fromLocalFile(other + "c.jpg") });
        QDragEnterEvent accepted(QPoint(10, 10), Qt::CopyAction, &pictures, Qt::LeftButton, {});
        QApplication::sendEvent(s.display, &accepted);
        QVERIFY(accepted.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &pictures, Qt::LeftButton, {});
        QApplication::sendEvent(s.display, &drop);
        QCOMPARE(s.C().State.Images.SourceFolder, other);
        QCOMPARE(s.C().State.Images.ImageName(s.Current()), QStringLiteral("b.jpg"));
        QVERIFY(s.window->StatusText().startsWith("[移動] 2/3 b.jpg"));
        QVERIFY(s.window->windowTitle().endsWith(" [ " + other + " ]"));
    }

    // The page menu does what the page buttons and the right clicks do, for the keyboard.
    void thePageMenu()
    {
        Sorter s;
        QMenu* menu = nullptr;
        for (QAction* action : s.window->menuBar()->actions()) {
            if (action->text() == QStringLiteral("ページ(&P)"))
                menu = action->menu();
        }
        QVERIFY(menu != nullptr);
        auto item = [&](QMenu* in, const QString& text) -> QAction* {
            for (QAction* action : in->actions()) {
                if (action->text() == text)
                    return action;
            }
            return nullptr;
        };
        const int pages = s.C().Pages.PageCount;
        item(menu, "新しいページ(&N)")->trigger();
        QCOMPARE(s.C().Pages.PageCount, pages + 1);
        QCOMPARE(s.Page(), 1);
        item(menu, "ページを上へ(&U)")->trigger();
        QCOMPARE(s.Page(), 0);
        item(menu, "ページを削除(&D)")->trigger();
        QCOMPARE(s.C().Pages.PageCount, pages);

        QMenu* slots = item(menu, "フォルダ設定(&E)")->menu();
        QMetaObject::invokeMethod(slots, "aboutToShow");
        QCOMPARE(slots->actions().size(), 10);
        QCOMPARE(slots->actions().at(1)->text(), QStringLiteral("&1. one"));
        int edited = -1;
        s.prompts.answerFolderEditor = [&](FolderEditor&) { edited = s.C().EditSlot; };
        slots->actions().at(2)->trigger();
        QCOMPARE(edited, 2);
    }

    void openCommands()
    {
        Sorter s;
        s.window->Opening().m_OpenFile_Click();
        QCOMPARE(s.prompts.fileFilter,
            QStringLiteral("イメージファイル|*.bmp;*.jpg;*.gif;*.jpeg;*.jpe;*.jfif|"));
        // The file dialog starts in the folder being sorted, not the program's folder.
        QCOMPARE(s.prompts.fileStart, s.source);
        s.C().Formats = PictureFormats({ ".png" });
        s.prompts.chosenPath = s.source + "p3.jpg";
        s.window->Opening().m_OpenFile_Click();
        QCOMPARE(s.prompts.fileFilter,
            QStringLiteral("イメージファイル|*.bmp;*.jpg;*.gif;*.jpeg;*.jpe;*.jfif;*.png|"));
        QCOMPARE(s.Current(), 3);
        QVERIFY(s.window->StatusText().startsWith("[移動] 3/5 p3.jpg"));

        s.prompts.chosenPath = s.one;
        s.window->Opening().m_OpenFolder_Click();
        QCOMPARE(s.prompts.folderQuestion.text, QStringLiteral("フォルダを選択してください"));
        QCOMPARE(s.prompts.folderQuestion.title,
            WithTrailingSlashForTest(
                QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
        QCOMPARE(s.C().State.Images.SourceFolder, s.one);
        QVERIFY(s.window->StatusText().startsWith("[移動] 0/0 "));
    }

    void theWindowAtASmallSize()
    {
        Sorter s;
        // Asked for less, the window keeps its least size, where nothing overlaps.
        s.window->resize(300, 200);
        QTRY_COMPARE(s.window->centralWidget()->size(), QSize(317, 359));
        QCOMPARE(s.display->geometry(), QRect(153, 0, 160, 338));
        QCOMPARE(s.window->findChild<QWidget*>("Bar")->geometry(), QRect(4, 339, 308, 17));
        QCOMPARE(s.pages->height(), 30);
    }

    void menusQuitAndAbout()
    {
        Sorter s;
        const QList<QAction*> menus = s.window->menuBar()->actions();
        QCOMPARE(menus.size(), 4);
        QCOMPARE(menus[0]->text(), QStringLiteral("ファイル(&F)"));
        QCOMPARE(menus[1]->text(), QStringLiteral("編集(&E)"));
        QCOMPARE(menus[2]->text(), QStringLiteral("ページ(&P)"));
        QCOMPARE(menus[3]->text(), QStringLiteral("設定(&O)"));
        QStringList items;
        for (QAction* item : menus[0]->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(
            items, (QStringList { "ファイルを開く(&O)", "フォルダを開く(&H)", "-", "閉じる(&Q)" }));
        const QList<QAction*> settings = menus[3]->menu()->actions();
        settings.last()->trigger();
        QCOMPARE(s.prompts.messages.last().title, QStringLiteral("Vorn(Tidyframe)"));
        QVERIFY(s.prompts.messages.last().text.startsWith("Vorn ver1.11\n"));

        // The key map never swallows the menus' access keys.
        if (QTest::qWaitForWindowActive(s.window.get())) {
            QTest::keyClick(s.pages, Qt::Key_F, kAlt);
            QTRY_VERIFY(menus[0]->menu()->isVisible());
            menus[0]->menu()->close();
        }

        // F1 shows every key in a window of its own.
        QAction* help = settings.at(2);
        QCOMPARE(help->text(), QStringLiteral("キーとマウスの操作(&K)"));
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        help->trigger();
        auto* helpWindow = s.window->findChild<QDialog*>("Help");
        QVERIFY(helpWindow != nullptr && helpWindow->isVisible());
        // A read-only text, which a screen reader reads line by line, not a label.
        auto* helpText = helpWindow->findChild<QPlainTextEdit*>("HelpText");
        QVERIFY(helpText != nullptr && helpText->isReadOnly());
        QCOMPARE(helpText->toPlainText(), HelpWindow::HelpText());
        QVERIFY(helpText->toPlainText().contains("Ctrl + 0 〜 9"));
        QVERIFY(helpText->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        helpWindow->close();

        menus[0]->menu()->actions()[3]->trigger(); // 閉じる: like the close box, saves the options
        QVERIFY(!s.window->isVisible());
        QVERIFY(s.base.Read("config/設定_オプション.ini").contains("\"StateWndMain\","));
    }

private:
    static QString WithTrailingSlashForTest(const QString& path)
    {
        return path.endsWith('/') ? path : path + '/';
    }
};

QTEST_MAIN(KeyMapTest)
#include "tst_key_map.moc"
