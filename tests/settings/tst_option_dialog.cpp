#include "app/ProgramStores.h"
#include "core/ProgramContext.h"
#include "settings/OptionDialog.h"
#include "settings/OptionDialogWidget.h"
#include "support/KeyboardReach.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

using namespace vorn;
using namespace vorn::test;

namespace {

struct Options {
    Options()
        : context(base.Path(), base.Path(), prompts)
    {
        context.Pages.PageCount = 1;
    }

    // Opens the dialog's window, lets `act` play the user, and returns whether "決定"
    // closed it.
    void Open(const std::function<void(OptionDialogWidget&)>& act)
    {
        OptionDialog dialog(context, stores.Settings);
        dialog.Form_Load();
        OptionDialogWidget window(dialog, nullptr);
        act(window);
    }

    static void Ok(OptionDialogWidget& w) { w.findChild<QPushButton*>("Command1_0")->click(); }
    static void Page(OptionDialogWidget& w, int row)
    {
        auto* tree = w.findChild<QTreeWidget*>("TreeView1");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            tree->visualItemRect(tree->topLevelItem(row)).center());
    }

    Sandbox base;
    FakeWindow window;
    RecordingPrompts prompts;
    ProgramContext context;
    ProgramStores stores { context, window };
    SlotTable& slots = context.Slots;
};

// The option dialog's texts in English, as the English catalogue gives them, and the
// names of the languages in another language, which the dialog must never ask for.
class EnglishOptions final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrncmp(context, "vorn::OptionDialog", 18) != 0)
            return {};
        static const QHash<QString, QString> english {
            { "オプション", "Options" },
            { "設定項目", "Option categories" },
            { "決定(&O)", "&OK" },
            { "キャンセル(&C)", "&Cancel" },
            { "同名ファイルの処理", "If the name is taken" },
            { "接続文字：", "Separator:" },
            { "0の桁数：", "Digits:" },
            { "連番開始番号：", "Start at:" },
            { "個別連番転送の最後の番号を記憶", "Remember each slot's last number" },
            { "削除時の動作", "When deleting" },
            { "削除警告", "Ask before deleting" },
            { "カーソルキーの設定", "Arrow keys" },
            { "画像の向き情報(Exif)に従って表示する", "Rotate pictures by their Exif orientation" },
            { "表示言語", "Language" },
            { "自動", "Automatic" },
            { "日本語", "Japonais" },
            { "English", "Anglais" },
        };
        return english.value(QString::fromUtf8(source));
    }
};

} // namespace

class OptionDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On every page Tab goes from the page list down the fields as they stand, then to
    // the buttons; each field is named by its label and reached by Alt and its key.
    void everyPageWorksFromTheKeyboard()
    {
        Options o;
        o.Open([](OptionDialogWidget& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            const QStringList buttons { "決定(O)", "キャンセル(C)" };
            QCOMPARE(TabStops(w),
                QStringList({ "設定項目", "同名ファイルの処理", "接続文字", "0の桁数",
                    "連番開始番号", "個別連番転送の最後の番号を記憶(F)" })
                    + buttons);
            CheckAccessKeys(w, 7);
            // Captions with their keys are not cut off.
            for (QLabel* label : w.findChildren<QLabel*>())
                QVERIFY2(!label->isVisible() || label->sizeHint().width() <= label->width(),
                    qPrintable(label->text()));
            for (QPushButton* button : w.findChildren<QPushButton*>())
                QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
            Options::Page(w, 1);
            QCOMPARE(
                TabStops(w), QStringList({ "設定項目", "削除時の動作", "削除警告" }) + buttons);
            CheckAccessKeys(w, 4);
            Options::Page(w, 2);
            QCOMPARE(TabStops(w),
                QStringList(
                    { "設定項目", "カーソルキーの設定", "画像の向き情報(Exif)に従って表示する(B)",
                        "表示言語", "同じ名前のRAW・JPEG・サイドカーをまとめて扱う(E)",
                        "画像を切り替えても拡大率を保つ(F)" })
                    + buttons);
            CheckAccessKeys(w, 7);
        });
    }

    // In English each caption carries its access key in a word, each key once on its
    // page, and each language is still named by its own name.
    void theEnglishDialogWorksFromTheKeyboard()
    {
        EnglishOptions english;
        QVERIFY(QCoreApplication::installTranslator(&english));
        Options o;
        o.Open([](OptionDialogWidget& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QCOMPARE(w.windowTitle(), QStringLiteral("Options"));
            const QStringList buttons { "OK", "Cancel" };
            QCOMPARE(TabStops(w),
                QStringList({ "Option categories", "If the name is taken", "Separator", "Digits",
                    "Start at", "Remember each slot's last number" })
                    + buttons);
            QCOMPARE(w.findChild<QLabel*>("Label1_3")->text(), QStringLiteral("&Digits:"));
            QCOMPARE(w.findChild<QLabel*>("Label1_4")->text(), QStringLiteral("Start &at:"));
            CheckAccessKeys(w, 7);
            for (QLabel* label : w.findChildren<QLabel*>())
                QVERIFY2(!label->isVisible() || label->sizeHint().width() <= label->width(),
                    qPrintable(label->text()));
            Options::Page(w, 1);
            QCOMPARE(TabStops(w),
                QStringList({ "Option categories", "When deleting", "Ask before deleting" })
                    + buttons);
            CheckAccessKeys(w, 4);
            Options::Page(w, 2);
            QCOMPARE(w.findChild<QCheckBox*>("Check1_0")->text(),
                QStringLiteral("&Rotate pictures by their Exif orientation"));
            CheckAccessKeys(w, 7);
            auto* languages = w.findChild<QComboBox*>("Combo1_1");
            QCOMPARE(QStringList({ languages->itemText(0), languages->itemText(1),
                         languages->itemText(2) }),
                QStringList({ "Automatic", "日本語", "English" }));
        });
        QCoreApplication::removeTranslator(&english);
    }

    // The page follows the tree's current entry whichever key moves it, and what was
    // chosen on a page is still there when the keys come back to it.
    void theTreesKeysSwitchPages()
    {
        Options o;
        o.Open([](OptionDialogWidget& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            auto* tree = w.findChild<QTreeWidget*>("TreeView1");
            tree->setFocus();
            auto heading = [&w] {
                for (QLabel* label : w.findChildren<QLabel*>())
                    if (label->text().endsWith(QStringLiteral("設定")) && label->isVisible())
                        return label->text();
                return QString();
            };
            QCOMPARE(heading(), QStringLiteral("転送処理設定"));
            auto* check = w.findChild<QCheckBox*>("Check1_0");
            check->setChecked(!check->isChecked());
            const bool remembered = check->isChecked();
            const struct {
                Qt::Key key;
                const char* shown;
            } steps[] = { { Qt::Key_Down, "削除処理設定" }, { Qt::Key_Down, "操作設定" },
                { Qt::Key_Up, "削除処理設定" }, { Qt::Key_End, "操作設定" },
                { Qt::Key_Home, "転送処理設定" } };
            for (const auto& step : steps) {
                QTest::keyClick(tree, step.key);
                QCOMPARE(heading(), QString::fromUtf8(step.shown));
            }
            QCOMPARE(check->isChecked(), remembered);
            QCOMPARE(w.focusWidget(), tree);
        });
    }

    void pagesShowTheirControls()
    {
        Options o;
        OptionDialog dialog(o.context, o.stores.Settings);
        dialog.Form_Load();
        QCOMPARE(dialog.Heading, QStringLiteral("転送処理設定"));
        QCOMPARE(dialog.Controls.size(), 10);
        const OptionPageControl* modes = dialog.Control(OptionPageControl::Combo, 0);
        QCOMPARE(modes->geometry.topLeft(), QPoint(168, 58));
        QCOMPARE(modes->entries.last(), QStringLiteral("末尾に連番を付けて保存"));
        QCOMPARE(dialog.Control(OptionPageControl::Combo, 1)->selected, 2); // three digits
        dialog.TreeView1_NodeClick("delete");
        QCOMPARE(dialog.Heading, QStringLiteral("削除処理設定"));
        // Linux has no trash settings to follow: a delete goes to the trash.
        QCOMPARE(dialog.Control(OptionPageControl::Combo, 0)->entries,
            QStringList({ QStringLiteral("ごみ箱へ移動"), QStringLiteral("直接削除") }));
        QCOMPARE(dialog.Control(OptionPageControl::Label, 1)->geometry.width(),
            200); // kept from "update"
        dialog.TreeView1_NodeClick("interface");
        QCOMPARE(dialog.Control(OptionPageControl::Combo, 0)->entries.last(),
            QStringLiteral("↑↓：ページ移動、←→：画像選択"));
    }

    // Keeping a zoom from picture to picture is off until the user turns it on.
    void aZoomIsKeptOnlyWhenTheUserAsks()
    {
        Options o;
        o.Open([](OptionDialogWidget& w) {
            Options::Page(w, 2);
            auto* keep = w.findChild<QCheckBox*>("Check1_2");
            QVERIFY(!keep->isHidden() && !keep->isChecked());
            keep->setChecked(true);
            Options::Ok(w);
        });
        QCOMPARE(o.context.Options.KeepZoom, 1);
        QVERIFY(o.base.Read("設定_オプション.ini").contains("\"KeepZoom\",1\r\n"));
    }

    // The language is chosen here and stored for the next start; the page says so.
    void theLanguageIsStoredForTheNextStart()
    {
        Options o;
        o.Open([](OptionDialogWidget& w) {
            Options::Page(w, 2);
            auto* languages = w.findChild<QComboBox*>("Combo1_1");
            QCOMPARE(languages->currentIndex(), 0);
            QCOMPARE(languages->itemText(0), QStringLiteral("自動"));
            languages->setCurrentIndex(2);
            QCOMPARE(languages->currentText(), QStringLiteral("English"));
            QCOMPARE(w.findChild<QLabel*>("Label1_2")->text(),
                QStringLiteral("次回の起動から有効になります"));
            Options::Ok(w);
        });
        QCOMPARE(o.context.Options.InterfaceLanguage, 2);
        QVERIFY(o.base.Read("設定_オプション.ini").contains("\"InterfaceLanguage\",2\r\n"));
    }

    // Shots are grouped unless the user turns it off, and the choice is kept.
    void theShotOptionIsKept()
    {
        Options o;
        o.Open([](OptionDialogWidget& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            Options::Page(w, 2);
            auto* shots = w.findChild<QCheckBox*>("Check1_1");
            QVERIFY(shots->isChecked());
            QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
            QVERIFY(shots->hasFocus());
            QTest::keyClick(shots, Qt::Key_Space);
            Options::Ok(w);
        });
        QCOMPARE(o.context.Options.GroupShotFiles, 0);
        QVERIFY(o.base.Read("設定_オプション.ini").contains("\"GroupShotFiles\",0\r\n"));
    }

    void editsSurvivePageSwitchesAndOkAppliesThem()
    {
        Options o;
        o.Open([](OptionDialogWidget& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("オプション"));
            // The designed size, wider only as far as the widest page's texts need; the
            // same on every page.
            QCOMPARE(w.height(), 271);
            QVERIFY2(w.width() >= 416 && w.width() < 520, qPrintable(QString::number(w.width())));
            const int width = w.width();
            auto* connect = w.findChild<QLineEdit*>("Text1_0");
            connect->clear();
            QTest::keyClicks(connect, " - ");
            Options::Page(w, 1);
            w.findChild<QComboBox*>("Combo1_0")->setCurrentIndex(1); // 直接削除
            QCOMPARE(w.width(), width);
            Options::Page(w, 0); // back: the typed text is still there
            QCOMPARE(w.findChild<QLineEdit*>("Text1_0")->text(), QStringLiteral(" - "));
            Options::Ok(w);
        });
        QCOMPARE(o.context.Options.owConnectText, QStringLiteral(" - "));
        QCOMPARE(o.context.Options.DelTrash, 1);
        QVERIFY(o.base.Read("設定_オプション.ini")
                    .contains("\"owConnectText\",\"-\"\r\n\"owSequenceNum\""));
    }

    // "決定" moves slots that still hold a start value to the new start, and with
    // numbers not remembered every slot's next number becomes 0.
    void okAdjustsTheNextNumbers()
    {
        Options o;
        o.context.Options.owMemIndSeqNum = 1;
        o.slots.Slot(0, 0).NextNum = 1;
        o.slots.Slot(0, 1).NextNum = 7;
        o.slots.Slot(0, 2) = { "", "", 1, "", 1 };
        o.slots.Slot(0, 3).NextNum = 2;
        o.slots.Slot(250, 9).NextNum = 1;
        o.Open([](OptionDialogWidget& w) {
            w.findChild<QComboBox*>("Combo1_2")->setCurrentIndex(0); // start at 0
            Options::Ok(w);
        });
        QCOMPARE(o.slots.Slot(0, 0).NextNum, 0);
        QCOMPARE(o.slots.Slot(0, 1).NextNum, 7);
        QCOMPARE(o.slots.Slot(0, 2).NextNum, 1);
        QCOMPARE(o.slots.Slot(0, 3).NextNum, 0);
        QCOMPARE(o.slots.Slot(250, 9).NextNum, 0);

        o.Open([](OptionDialogWidget& w) {
            w.findChild<QCheckBox*>("Check1_0")->setChecked(false);
            Options::Ok(w);
        });
        QCOMPARE(o.slots.Slot(0, 1).NextNum, 0);
        QCOMPARE(o.slots.Slot(0, 2).NextNum, 0);
    }

    void cancelKeepsEverything()
    {
        Options o;
        o.slots.Slot(0, 0).NextNum = 5;
        o.Open([](OptionDialogWidget& w) {
            w.findChild<QComboBox*>("Combo1_0")->setCurrentIndex(2);
            w.findChild<QPushButton*>("Command1_1")->click();
        });
        o.Open([](OptionDialogWidget& w) {
            w.findChild<QComboBox*>("Combo1_0")->setCurrentIndex(2);
            w.reject(); // the close box
        });
        QCOMPARE(o.context.Options, OptionSettings {});
        QCOMPARE(o.slots.Slot(0, 0).NextNum, 5);
        QVERIFY(o.base.Entries().isEmpty());
    }

    void aStoredValueOutsideItsListIsKept()
    {
        Options o;
        o.context.Options.owMode = 7;
        o.Open([](OptionDialogWidget& w) {
            QCOMPARE(w.findChild<QComboBox*>("Combo1_0")->currentIndex(), -1);
            Options::Ok(w);
        });
        QCOMPARE(o.context.Options.owMode, 7);
    }

    void aConnectTextNoFileNameCanHoldIsRefused()
    {
        Options o;
        o.Open([&o](OptionDialogWidget& w) {
            auto* connect = w.findChild<QLineEdit*>("Text1_0");
            connect->setText("a/b");
            Options::Ok(w);
            QCOMPARE(o.prompts.messages.size(), 1);
            connect->setText("\"");
            Options::Ok(w);
            QCOMPARE(o.prompts.messages.size(), 2);
        });
        QCOMPARE(o.context.Options.owConnectText, QStringLiteral("_"));
        QVERIFY(o.base.Entries().isEmpty());
    }
};

QTEST_MAIN(OptionDialogTest)
#include "tst_option_dialog.moc"
