#include "app/HelpWindow.h"
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "sort/KeyBindings.h"
#include "sort/KeyEditor.h"
#include "sort/KeyEditorWidget.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vorn;
using namespace vorn::test;

namespace {

// The real window over a folder of five pictures, slots 1 and 2 of page 0 pointing at
// folders of their own, two pages, and the keys file given.
struct Sorter {
    explicit Sorter(const QByteArray& keysFile)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(base.Path() + "data"));
        source = base.MakeFolder("src");
        for (int i = 1; i <= 5; ++i)
            base.Write(QStringLiteral("src/p%1.jpg").arg(i), Encode(Gradient(8, 8), "bmp"));
        one = base.MakeFolder("one");
        two = base.MakeFolder("two");
        base.MakeFolder("config");
        base.Write("config/設定_ページ.ini", "a\r\nb\r\n");
        base.Write("config/設定_フォルダ.ini",
            ("\r\n\r\none\r\n" + one + "\r\ntwo\r\n" + two + "\r\n").toUtf8());
        base.Write("config/設定_オプション.ini", "\"CurrentFullMode\",0\r\n");
        if (!keysFile.isNull())
            base.Write("config/設定_キー.ini", keysFile);
        window = std::make_unique<MainWindow>(
            base.Path(), LaunchArguments { { source }, base.Path() }, prompts);
        window->ShowAsPlaced();
        pages = window->findChild<QListWidget*>("Pages");
        QVERIFY(QTest::qWaitFor([this] { return !window->IsStartingUp(); }));
        window->Pictures().WaitForPicture();
    }

    ProgramContext& C() { return window->Context(); }
    int Current() { return C().State.Images.CurrentIndex; }

    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, bool repeat = false,
        ulong time = 0)
    {
        QKeyEvent event(type, key, mods, QString(), repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(pages, &event);
    }
    void Tap(int key, Qt::KeyboardModifiers mods = {})
    {
        Send(QEvent::KeyPress, key, mods);
        Send(QEvent::KeyRelease, key, mods);
    }
    // A key held down for one repeat, which comes once the press has been dealt with:
    // one stamped while the press was still busy would have piled up, and is dropped.
    void PressAndRepeat(int key)
    {
        QElapsedTimer since;
        since.start();
        const ulong pressed = 100000;
        Send(QEvent::KeyPress, key, {}, false, pressed);
        heldSince = pressed + ulong(since.elapsed()) + 1;
        Send(QEvent::KeyPress, key, {}, true, heldSince);
    }
    void ReleaseHeld(int key) { Send(QEvent::KeyRelease, key, {}, false, heldSince + 1); }
    QAction* SettingsItem(const QString& text)
    {
        for (QAction* item : window->menuBar()->actions().at(3)->menu()->actions()) {
            if (item->text() == text)
                return item;
        }
        return nullptr;
    }

    Sandbox base;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;
    QListWidget* pages = nullptr;
    ulong heldSince = 0;
    QString source;
    QString one;
    QString two;
};

const QByteArray kRebound = "\"SendToSlot1\",\"K\"\r\n"
                            "\"SendToSlot2\",\"Ctrl+J\"\r\n"
                            "\"NextPicture\",\"N\"\r\n"
                            "\"Undo\",\"U\"\r\n"
                            "\"FullScreen\",\"F\"\r\n"
                            "\"CopyMode\",\"N\"\r\n" // bound twice
                            "\"Help\",\"Ctrl+Foo\"\r\n"; // does not read

} // namespace

// Keys from the keys file on the real window, through real key events.
class UserKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A key bound to a slot sends on its release, once, as the digit does; the digit
    // itself no longer sends; a chord lets go of its slot in whichever order its keys
    // come up. The other actions' keys work as they always did.
    void aReboundKeyActsOnReleaseAndTheDefaultIsDead()
    {
        Sorter s(kRebound);
        s.PressAndRepeat(Qt::Key_K);
        QCOMPARE(s.base.Entries("one"), QStringList {});
        s.ReleaseHeld(Qt::Key_K);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        s.Tap(Qt::Key_1);
        s.Tap(Qt::Key_1, Qt::KeypadModifier);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });

        s.Send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        s.Send(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
        s.Send(QEvent::KeyRelease, Qt::Key_Control, {});
        s.Send(QEvent::KeyRelease, Qt::Key_J, {});
        QCOMPARE(s.base.Entries("two"), QStringList { "p2.jpg" });
        QCOMPARE(s.C().State.Images.ImageCount(), 3);
        s.Tap(Qt::Key_2, Qt::ControlModifier); // opening slot 2's folder is as it was
        QCOMPARE(s.C().State.Images.SourceFolder, s.two);
        QVERIFY(s.prompts.messages.size() == 1);
    }

    // A step bound to N steps and repeats while held; Space and, in the cursor mode
    // that steps, Right no longer step; Backspace still steps back.
    void aReboundStepRepeatsAndItsDefaultsAreDead()
    {
        Sorter s(kRebound);
        s.Tap(Qt::Key_Space);
        s.Tap(Qt::Key_Right);
        QCOMPARE(s.Current(), 1);
        s.PressAndRepeat(Qt::Key_N);
        s.ReleaseHeld(Qt::Key_N);
        QCOMPARE(s.Current(), 3);
        s.Tap(Qt::Key_Backspace);
        QCOMPARE(s.Current(), 2);
        // N went to NextPicture on the first line that named it, not to copy mode.
        QVERIFY(s.window->StatusText().startsWith("[移動] "));
        s.Tap(Qt::Key_C);
        QVERIFY(s.window->StatusText().startsWith("[コピー] "));
    }

    // The start-up says once which lines were skipped and why; the menus' shortcuts,
    // the help and the buttons' descriptions name the keys as bound.
    void theReportAndWhatShowsTheKeys()
    {
        Sorter s(kRebound);
        QCOMPARE(s.prompts.messages.size(), 1);
        const QString said = s.prompts.messages[0].text;
        QVERIFY2(said.contains("6 行目: N は 3 行目で割り当て済みです"), qPrintable(said));
        QVERIFY2(said.contains("7 行目: キーを読み取れません"), qPrintable(said));
        QVERIFY(!said.contains("5 行目"));

        QAction* undo = s.window->menuBar()->actions().at(1)->menu()->actions().first();
        QCOMPARE(undo->shortcuts(), QList<QKeySequence> { QKeySequence(Qt::Key_U) });
        QAction* help = s.SettingsItem("キーとマウスの操作(&K)");
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(s.window->findChild<QWidget*>("comChangeTrans")->accessibleDescription(),
            QStringLiteral("M キー / C キー"));
        help->trigger();
        auto* helpWindow = s.window->findChild<QDialog*>("Help");
        auto* text = helpWindow->findChild<QPlainTextEdit*>();
        QVERIFY(text->toPlainText().contains("  N\t次の画像\n"));
        QVERIFY(text->toPlainText().contains("  K\t画像をフォルダ 1 へ転送\n"));
        QVERIFY(text->toPlainText().contains("  F\t画像だけを全画面に表示\n"));
        QVERIFY(text->toPlainText().contains("マウス\n"));
        // The help has the keyboard once it is on screen, as the user sees it, and the
        // window has it back once the help has closed, as a window manager gives it back.
        // Closed before the window system made it active, the help's activation would come
        // in later, at whatever lets events through next (a move that takes a while), and
        // give the keys below to a hidden window. Qt counts a window active while a dialog
        // of its own is, so the active window itself is waited for.
        const auto hasKeyboard = [](QWidget* window) {
            return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
        };
        if (!hasKeyboard(helpWindow))
            QSKIP("the window cannot take the keyboard here");
        helpWindow->close();
        s.window->activateWindow();
        if (!hasKeyboard(s.window.get()))
            QSKIP("the window cannot take the keyboard here");
        s.Tap(Qt::Key_K);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QTest::keyClick(s.pages, Qt::Key_Z, Qt::ControlModifier); // no longer undoes
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QTest::keyClick(s.pages, Qt::Key_U);
        QCOMPARE(s.base.Entries("one"), QStringList {});
        // F11's action on F: the picture alone, and back; F11 itself does nothing.
        QTest::keyClick(s.pages, Qt::Key_F11);
        QVERIFY(!s.window->ShowsPictureAlone());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        QVERIFY(s.window->ShowsPictureAlone());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        QVERIFY(!s.window->ShowsPictureAlone());
    }

    // The editor by the keyboard alone: arrows pick the action, the capture field
    // takes Escape and Enter as keys, Tab leaves it, a key another action has is
    // named before it is added, and 決定 writes the file, which the window then uses.
    void theEditorByKeyboard()
    {
        Sorter s(QByteArray {});
        QVERIFY(s.prompts.messages.isEmpty());
        QAction* item = s.SettingsItem("キーの設定(&S)...");
        QVERIFY(item != nullptr);
        bool shown = false;
        s.prompts.answerKeyEditor = [&](KeyEditor& editor) {
            shown = true;
            KeyEditorWidget w(editor, s.window.get());
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            auto* actions = w.findChild<QTreeWidget*>("Actions");
            auto* capture = w.findChild<QLineEdit*>("CaptureKey");
            auto* note = w.findChild<QLabel*>("CaptureNote");
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(actions));
            QTest::keyClick(actions, Qt::Key_Down); // 前の画像
            QTest::keyClick(actions, Qt::Key_Down); // 最初の画像
            QCOMPARE(actions->currentItem()->text(0), QStringLiteral("最初の画像"));
            QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier); // the field's access key
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(capture));
            QTest::keyClick(capture, Qt::Key_Escape); // a key, not the dialog's Cancel
            QVERIFY(w.isVisible());
            QCOMPARE(capture->text(), QStringLiteral("Esc"));
            QTest::keyClick(capture, Qt::Key_M); // 移動モード's
            QVERIFY2(note->text().contains("「移動モード」"), qPrintable(note->text()));
            QTest::keyClick(capture, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("AddKey"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(
                actions->topLevelItem(KeyAction::FirstPicture)->text(1), QStringLiteral("Home, M"));
            QCOMPARE(
                actions->topLevelItem(KeyAction::MoveMode)->text(1), QStringLiteral("（なし）"));
            // Enter outside the capture field is 決定, the default button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!w.isVisible());
            QCOMPARE(w.result(), int(QDialog::Accepted));
        };
        item->trigger();
        QVERIFY(shown);
        const QByteArray file = s.base.Read("config/設定_キー.ini");
        QCOMPARE(file,
            QByteArray("\"FirstPicture\",\"Home\"\r\n\"FirstPicture\",\"M\"\r\n"
                       "\"MoveMode\",\"\"\r\n"));
        s.Tap(Qt::Key_End);
        s.Tap(Qt::Key_C);
        s.Tap(Qt::Key_M);
        QCOMPARE(s.Current(), 1);
        QVERIFY(s.window->StatusText().startsWith("[コピー] "));

        // Restoring the defaults gives M back to the move mode.
        s.prompts.answerKeyEditor = [&](KeyEditor& editor) {
            KeyEditorWidget w(editor, s.window.get());
            w.show();
            w.findChild<QPushButton*>("RestoreDefaults")->click();
            w.findChild<QPushButton*>("OK")->click();
        };
        item->trigger();
        QCOMPARE(s.base.Read("config/設定_キー.ini"), QByteArray());
        s.Tap(Qt::Key_M);
        QVERIFY(s.window->StatusText().startsWith("[移動] "));
        QCOMPARE(s.window->findChild<QWidget*>("comDelete")->accessibleDescription(),
            QStringLiteral("Delete キー"));
    }
    // Keys the file could once not carry, on the real window: `"` and a dead key pressed
    // in the capture field are shown and saved as the file names them, and then do
    // their action; a key no text names is refused, saying why, and cannot be added.
    void theEditorSavesOnlyWhatReadsBack()
    {
        Sorter s(QByteArray {});
        s.prompts.answerKeyEditor = [&](KeyEditor& editor) {
            KeyEditorWidget w(editor, s.window.get());
            w.show();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            auto* actions = w.findChild<QTreeWidget*>("Actions");
            auto* capture = w.findChild<QLineEdit*>("CaptureKey");
            auto* note = w.findChild<QLabel*>("CaptureNote");
            auto* add = w.findChild<QPushButton*>("AddKey");
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(actions));
            actions->setCurrentItem(actions->topLevelItem(KeyAction::NextPicture));
            const QString before = actions->currentItem()->text(1);
            QTest::keyClick(&w, Qt::Key_N, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(capture));

            // A private-use character, as an odd layout may send one.
            QTest::sendKeyEvent(QTest::Click, capture, Qt::Key(0xE000), QChar(0xE000), {});
            QCOMPARE(capture->text(), QStringLiteral("0xE000"));
            QVERIFY2(
                note->text().contains("同じキーとして読み込めません"), qPrintable(note->text()));
            QVERIFY(!add->isEnabled());

            QTest::keyClick(capture, Qt::Key_QuoteDbl, Qt::ShiftModifier);
            QCOMPARE(capture->text(), QStringLiteral("Shift+QuoteDbl"));
            QCOMPARE(note->text(), QString());
            add->click();
            QTest::sendKeyEvent(QTest::Click, capture, Qt::Key_Dead_Grave, QString(), {});
            QCOMPARE(capture->text(), QStringLiteral("Dead_Grave"));
            add->click();
            QCOMPARE(actions->currentItem()->text(1), before + ", Shift+QuoteDbl, Dead_Grave");
            w.findChild<QPushButton*>("OK")->click();
        };
        s.SettingsItem("キーの設定(&S)...")->trigger();
        const QByteArray file = s.base.Read("config/設定_キー.ini");
        QVERIFY2(file.endsWith("\"NextPicture\",\"Shift+QuoteDbl\"\r\n"
                               "\"NextPicture\",\"Dead_Grave\"\r\n"),
            file.constData());
        const ParsedKeyBindings next = KeyBindingsFile(s.base.Path() + "config").Load();
        QVERIFY(next.problems.isEmpty());
        QCOMPARE(next.bindings.ActionBoundTo(Qt::SHIFT | Qt::Key_QuoteDbl),
            std::optional<int>(KeyAction::NextPicture));

        const int at = s.Current();
        s.Tap(Qt::Key_QuoteDbl, Qt::ShiftModifier);
        QCOMPARE(s.Current(), at + 1);
        s.Tap(Qt::Key_Dead_Grave);
        QCOMPARE(s.Current(), at + 2);
        QVERIFY(s.prompts.messages.isEmpty());
    }
};

QTEST_MAIN(UserKeysTest)
#include "tst_user_keys.moc"
