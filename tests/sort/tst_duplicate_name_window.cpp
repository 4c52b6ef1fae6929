#include "sort/DuplicateNameDialog.h"
#include "sort/DuplicateNameDialogWidget.h"
#include "support/KeyboardReach.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace vorn;
using namespace vorn::test;

// The dialog's window on Qt's offscreen platform: Enter confirms, Escape cancels, and
// what the user does reaches the dialog's logic.
class DuplicateNameWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysAndControlsReachTheLogic_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        QTest::newRow("enter confirms the typed name") << int(Qt::Key_Return) << "typed.jpg";
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << "";
    }
    void keysAndControlsReachTheLogic()
    {
        QFETCH(int, key);
        QFETCH(QString, result);
        Sandbox box;
        const QString dest = box.MakeFolder("dest");
        box.Write("dest/img.jpg", "x");

        // The window is shown modally by GetFileName, so the user acts once it is up.
        struct Prompts final : RecordingPrompts {
            void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) override
            {
                DuplicateNameDialogWidget window(dialog, nullptr);
                QTimer::singleShot(0, &window, [&] {
                    auto* input = window.findChild<QLineEdit*>();
                    QCOMPARE(input->text(), QStringLiteral("img"));
                    auto* sequence = window.findChild<QCheckBox*>();
                    sequence->click();
                    QCOMPARE(input->text(), QStringLiteral("img_001"));
                    QVERIFY(!input->isEnabled());
                    sequence->click();
                    input->clear();
                    QTest::keyClicks(input, "typed");
                    QTest::keyClick(input, Qt::Key(key));
                });
                window.exec();
            }
            int key = 0;
        } prompts;
        prompts.key = key;

        DuplicateNameDialog dialog(prompts);
        dialog.SetSeqenceParam(3, "_", 1);
        const QString chosen = dialog.GetFileName("img.jpg", box.Path(), dest);
        QCOMPARE(chosen, result.isEmpty() ? QString() : dest + result);
    }
    // Tab goes name, check box, 決定, 取消; Alt+F reaches the name from anywhere.
    void theWindowWorksFromTheKeyboard()
    {
        Sandbox box;
        const QString dest = box.MakeFolder("dest");
        box.Write("dest/img.jpg", "old");
        struct Prompts final : RecordingPrompts {
            void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) override
            {
                DuplicateNameDialogWidget window(dialog, nullptr);
                QTimer::singleShot(0, &window, [&] {
                    if (!QTest::qWaitForWindowActive(&window))
                        return window.reject();
                    stops = TabStops(window);
                    CheckAccessKeys(window, 4);
                    window.reject();
                });
                window.exec();
            }
            QStringList stops;
        } prompts;

        DuplicateNameDialog dialog(prompts);
        dialog.GetFileName("img.jpg", box.Path(), dest);
        QCOMPARE(prompts.stops,
            (QStringList { "ファイル名", "連番を付加する(S)", "決定(O)", "取消(C)" }));
    }
    // The dialog opens with the sorter's fingers on the digits and Space: they neither
    // type into the proposed name nor press a button. Alt+S numbers at once, so an
    // Enter straight after it confirms the numbered name; Alt+F goes to the name.
    void theSortersKeysLeaveTheNameAlone_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("result");
        QTest::newRow("Alt+S, then Enter at once") << false << "img_001.jpg";
        QTest::newRow("Alt+F, a name, Enter") << true << "mine.jpg";
    }
    void theSortersKeysLeaveTheNameAlone()
    {
        QFETCH(bool, rename);
        QFETCH(QString, result);
        Sandbox box;
        const QString dest = box.MakeFolder("dest");
        box.Write("dest/img.jpg", "old");
        struct Prompts final : RecordingPrompts {
            void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) override
            {
                DuplicateNameDialogWidget window(dialog, nullptr);
                QTimer::singleShot(0, &window, [&] {
                    if (!QTest::qWaitForWindowActive(&window))
                        return window.reject();
                    QWindow* at = window.windowHandle();
                    for (Qt::Key key : { Qt::Key_0, Qt::Key_3, Qt::Key_Space, Qt::Key_Backspace })
                        QTest::keyClick(at, key);
                    name = window.findChild<QLineEdit*>()->text();
                    open = window.isVisible();
                    if (rename) {
                        QTest::keyClick(at, Qt::Key_F, Qt::AltModifier);
                        QTest::keyClicks(window.focusWidget(), "mine");
                    } else {
                        QTest::keyClick(at, Qt::Key_S, Qt::AltModifier);
                    }
                    QTest::keyClick(at, Qt::Key_Return);
                });
                window.exec();
            }
            bool rename = false;
            QString name;
            bool open = false;
        } prompts;
        prompts.rename = rename;

        DuplicateNameDialog dialog(prompts);
        dialog.SetSeqenceParam(3, "_", 1);
        QCOMPARE(dialog.GetFileName("img.jpg", box.Path(), dest), dest + result);
        QCOMPARE(prompts.name, QStringLiteral("img"));
        QVERIFY(prompts.open);
    }

    // Enter on a refused name leaves the window open with the user told why.
    void aRefusedNameKeepsTheWindowOpen()
    {
        Sandbox box;
        const QString dest = box.MakeFolder("dest");
        struct Prompts final : RecordingPrompts {
            void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) override
            {
                DuplicateNameDialogWidget window(dialog, nullptr);
                QTimer::singleShot(0, &window, [&] {
                    auto* input = window.findChild<QLineEdit*>();
                    input->clear();
                    QTest::keyClick(input, Qt::Key_Return);
                    stayedOpen = window.isVisible();
                    QTest::keyClicks(input, "named");
                    QTest::keyClick(input, Qt::Key_Return);
                });
                window.exec();
            }
            bool stayedOpen = false;
        } prompts;

        DuplicateNameDialog dialog(prompts);
        QCOMPARE(dialog.GetFileName("img.jpg", box.Path(), dest), dest + "named.jpg");
        QVERIFY(prompts.stayedOpen);
        QCOMPARE(prompts.messages.size(), 1);
    }
};

QTEST_MAIN(DuplicateNameWindowTest)
#include "tst_duplicate_name_window.moc"
