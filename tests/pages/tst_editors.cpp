#include "app/ProgramStores.h"
#include "core/ProgramContext.h"
#include "pages/FolderEditor.h"
#include "pages/FolderEditorWidget.h"
#include "pages/PageEditor.h"
#include "pages/PageEditorWidget.h"
#include "platform/Paths.h"
#include "sort/SequenceNumbers.h"
#include "support/KeyboardReach.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace vorn;
using namespace vorn::test;

namespace {

// Two pages with slot 3 of page 1 registered and numbering, in a sandboxed config
// folder; the editors' windows are driven as a user would.
struct Editing {
    Editing()
        : context(base.Path(), base.Path(), prompts)
    {
        context.Pages.PageCount = 2;
        context.Pages.PageNames[0] = "first";
        context.Pages.PageNames[1] = "second";
        context.Pages.CurrentPage = 1;
        context.Slots.Slot(1, 3) = { "Cats", "/pics/cats/", 1, "cat", 12 };
        context.EditSlot = 3;
    }

    template <typename T> T* Find(QWidget& w, const char* name) { return w.findChild<T*>(name); }

    Sandbox base;
    FakeWindow window;
    RecordingPrompts prompts;
    ProgramContext context;
    ProgramStores stores { context, window };
};

// A catalogue that marks every text it gives, so that a text shown without it stands
// out.
class MarkingCatalogue final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return u'‹' + QString::fromUtf8(source) + u'›';
    }
};

// Every caption, title and hint the window shows.
QStringList ShownTexts(QWidget& window)
{
    QStringList texts { window.windowTitle() };
    for (QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << button->text();
    for (QGroupBox* box : window.findChildren<QGroupBox*>())
        texts << box->title();
    return texts;
}

} // namespace

class EditorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both editors work without a mouse: Tab goes down the fields and then the buttons,
    // and Alt with a caption's key reaches each field.
    void theEditorsWorkFromTheKeyboard()
    {
        Editing e;
        e.context.Options.owMemIndSeqNum = 1;
        FolderEditor folders(e.context, e.stores.PageStore, e.stores.Settings);
        folders.Form_Load();
        FolderEditorWidget folderWindow(folders, nullptr);
        folderWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&folderWindow));
        QCOMPARE(TabStops(folderWindow),
            (QStringList { "登録フォルダ名", "フォルダパス", "参照(B)",
                "このフォルダ専用の連番転送を使用する(U)", "名前", "次転送番号", "登録(R)",
                "取消(C)", "登録解除(D)" }));
        CheckAccessKeys(folderWindow, 9);
        folderWindow.close();

        PageEditor pages(e.context, e.stores.PageStore);
        pages.Form_Load();
        PageEditorWidget pageWindow(pages, nullptr);
        pageWindow.show();
        QVERIFY(QTest::qWaitForWindowActive(&pageWindow));
        QCOMPARE(TabStops(pageWindow), (QStringList { "ページ名", "登録(R)", "取消(C)" }));
        CheckAccessKeys(pageWindow, 3);
    }

    // Every text of the editors comes from the interface's catalogue, the desktop's
    // name too, while the names the user gave stay as they are.
    void theEditorsShowTheirTextsInTheInterfacesLanguage()
    {
        MarkingCatalogue catalogue;
        QVERIFY(QCoreApplication::installTranslator(&catalogue));
        Editing e;
        FolderEditor folders(e.context, e.stores.PageStore, e.stores.Settings);
        folders.Form_Load();
        FolderEditorWidget folderWindow(folders, nullptr);
        PageEditor pages(e.context, e.stores.PageStore);
        pages.Form_Load();
        PageEditorWidget pageWindow(pages, nullptr);
        for (QWidget* window :
            { static_cast<QWidget*>(&folderWindow), static_cast<QWidget*>(&pageWindow) }) {
            for (const QString& text : ShownTexts(*window))
                QVERIFY2(text.startsWith(u'‹') && text.endsWith(u'›'), qPrintable(text));
        }
        QCOMPARE(
            e.Find<QLineEdit>(folderWindow, "inputFolderName")->text(), QStringLiteral("Cats"));
        QCOMPARE(e.Find<QLineEdit>(pageWindow, "inputPageName")->text(), QStringLiteral("second"));

        e.prompts.chosenPath = DesktopFolder();
        e.Find<QPushButton>(folderWindow, "OpenFolder")->click();
        QCOMPARE(e.prompts.folderQuestion.text, QStringLiteral("‹フォルダを選択してください›"));
        QCOMPARE(e.Find<QLineEdit>(folderWindow, "inputFolderName")->text(),
            QStringLiteral("‹デスクトップ›"));
        auto* next = e.Find<QLineEdit>(folderWindow, "inputNextNum");
        next->selectAll();
        QTest::keyClicks(next, "x");
        e.Find<QPushButton>(folderWindow, "Regist")->click();
        QCOMPARE(e.prompts.messages.size(), 1);
        QCOMPARE(
            e.prompts.messages[0].text, QStringLiteral("‹次転送番号には整数を入力してください›"));
    }

    void thePageEditorStoresTheNameAsTyped()
    {
        Editing e;
        PageEditor editor(e.context, e.stores.PageStore);
        editor.Form_Load();
        PageEditorWidget window(editor, nullptr);
        window.show();
        auto* name = e.Find<QLineEdit>(window, "inputPageName");
        QCOMPARE(name->text(), QStringLiteral("second"));
        name->selectAll();
        QTest::keyClicks(name, "  holiday  ");
        QTest::keyClick(name, Qt::Key_Return); // the default button
        QCOMPARE(e.context.Pages.PageNames[1], QStringLiteral("  holiday  "));
        QCOMPARE(e.context.EditorResult, 1);
        QCOMPARE(e.base.Read("設定_ページ.ini"), QByteArray("first\r\n  holiday  \r\n"));
        QVERIFY(!e.base.Exists("設定_フォルダ.ini"));

        PageEditor again(e.context, e.stores.PageStore);
        again.Form_Load();
        PageEditorWidget second(again, nullptr);
        second.show();
        QTest::keyClicks(e.Find<QLineEdit>(second, "inputPageName"), "changed");
        QTest::keyClick(&second, Qt::Key_Escape);
        QCOMPARE(e.context.EditorResult, 0);
        QCOMPARE(e.context.Pages.PageNames[1], QStringLiteral("  holiday  "));
    }

    // The numbering boxes follow the check box, whether numbers are remembered or not.
    // Disabled boxes have the colour of button faces.
    void theEnablingRule_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::newRow("numbers remembered") << 1;
        QTest::newRow("numbers not remembered") << 0;
    }
    void theEnablingRule()
    {
        QFETCH(int, remembered);
        Editing e;
        e.context.Options.owMemIndSeqNum = remembered;
        e.context.Slots.Slot(1, 3).EnableNum = 0;
        FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
        editor.Form_Load();
        FolderEditorWidget window(editor, nullptr);
        // A screen reader names every field by its label, no two alike.
        QStringList names;
        for (QLineEdit* field : window.findChildren<QLineEdit*>())
            names << QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
        names.sort();
        QCOMPARE(names, (QStringList { "フォルダパス", "名前", "次転送番号", "登録フォルダ名" }));
        auto* numName = e.Find<QLineEdit>(window, "inputNumName");
        auto* nextNum = e.Find<QLineEdit>(window, "inputNextNum");
        QVERIFY(!numName->isEnabled());
        QVERIFY(!nextNum->isEnabled());
        QCOMPARE(nextNum->palette().color(QPalette::Disabled, QPalette::Base),
            window.palette().color(QPalette::Button));
        e.Find<QCheckBox>(window, "inputEnableNum")->click();
        QVERIFY(numName->isEnabled());
        QVERIFY(nextNum->isEnabled());
        // The hint speaks of what Linux users drag folders from.
        QStringList labels;
        for (const QLabel* label : window.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral(
            "ファイルマネージャからフォルダ一覧へのドロップでもフォルダ登録が可能です")));
    }

    // The editor shows the name the next picture gets, by the transfer's own rule, and
    // follows every key typed: the number name, the connect text and the number with
    // the option's digits; a number already taken in the folder is skipped; without
    // remembered numbers the search starts at the option's start, whatever is typed.
    void theNextFileNameFollowsTyping_data()
    {
        QTest::addColumn<int>("remembered");
        QTest::addColumn<QStringList>("shown"); // at opening, after the name, after the number
        QTest::newRow("numbers remembered")
            << 1 << QStringList { "cat_012.jpg", "trip__012.jpg", "trip__002.jpg" };
        QTest::newRow("numbers not remembered")
            << 0 << QStringList { "cat_002.jpg", "trip__002.jpg", "trip__002.jpg" };
    }
    void theNextFileNameFollowsTyping()
    {
        QFETCH(int, remembered);
        QFETCH(QStringList, shown);
        Editing e;
        e.context.Options.owMemIndSeqNum = remembered;
        const QString folder = e.base.MakeFolder("trips");
        e.base.Write("trips/trip__001.png", "taken"); // any extension takes its number
        e.base.Write("trips/cat_001.jpg", "taken");
        e.context.Slots.Slot(1, 3).FolderPath = folder;
        FolderEditor editor(
            e.context, e.stores.PageStore, e.stores.Settings, [&e](const DestinationSlot& edited) {
                return NextNumberedNameOnShow(e.context, edited);
            });
        editor.Form_Load();
        FolderEditorWidget window(editor, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* next = e.Find<QLabel>(window, "NextFileName");
        auto says = [](const QString& name) { return QStringLiteral("次のファイル名：") + name; };
        QCOMPARE(next->text(), says(shown[0]));

        auto* numName = e.Find<QLineEdit>(window, "inputNumName");
        numName->setFocus();
        QTest::keyClick(numName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(numName, "trip_");
        QCOMPARE(next->text(), says(shown[1]));
        auto* nextNum = e.Find<QLineEdit>(window, "inputNextNum");
        nextNum->setFocus();
        QTest::keyClick(nextNum, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nextNum, "1");
        QCOMPARE(next->text(), says(shown[2]));

        QTest::keyClicks(nextNum, "x"); // no whole number: no name
        QCOMPARE(next->text(), says("―"));
        QTest::keyClick(nextNum, Qt::Key_Backspace);
        QTest::keyClick(nextNum, 'u', Qt::AltModifier); // numbering off
        QTRY_VERIFY(!e.Find<QCheckBox>(window, "inputEnableNum")->isChecked());
        QVERIFY(!next->isEnabled());
        QCOMPARE(next->text(), says("―"));
    }

    void registeringStoresEveryField()
    {
        Editing e;
        e.context.Options.owMemIndSeqNum = 1;
        FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
        editor.Form_Load();
        FolderEditorWidget window(editor, nullptr);
        QCOMPARE(e.Find<QLineEdit>(window, "inputFolderName")->text(), QStringLiteral("Cats"));
        QCOMPARE(e.Find<QLineEdit>(window, "inputNextNum")->text(), QStringLiteral("12"));

        auto* path = e.Find<QLineEdit>(window, "inputFolderPath");
        path->clear();
        QTest::keyClicks(path, " /pics/dogs ");
        auto* next = e.Find<QLineEdit>(window, "inputNextNum");
        next->clear();
        QTest::keyClicks(next, "3000000000"); // beyond 32 bits: refused, the editor stays
        e.Find<QPushButton>(window, "Regist")->click();
        QCOMPARE(e.prompts.messages.size(), 1);
        QVERIFY(!editor.Closed);
        QCOMPARE(e.context.Slots.Slot(1, 3).FolderPath, QStringLiteral("/pics/cats/"));

        next->clear();
        QTest::keyClicks(next, "40");
        e.Find<QPushButton>(window, "Regist")->click();
        QCOMPARE(
            e.context.Slots.Slot(1, 3), (DestinationSlot { "Cats", " /pics/dogs ", 1, "cat", 40 }));
        QCOMPARE(e.context.EditorResult, 1);
        QVERIFY(e.base.Read("設定_フォルダ.ini").contains("Cats\r\n /pics/dogs \r\n"));
        QVERIFY(e.base.Read("設定_個別転送.ini").contains("\"IndividualTrans\",1,3,1,\"cat\",40"));
    }

    // A number name that would lead out of the slot's folder is refused and the
    // editor stays open; an empty one means numbers alone.
    void aNumberNameOutsideTheFolderIsRefused()
    {
        for (const QString& name : QStringList { "sub/x", "..", ".", QString("a") + QChar(0) }) {
            Editing e;
            FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
            editor.Form_Load();
            editor.inputNumName = name;
            editor.Regist_Click();
            QCOMPARE(e.prompts.messages.size(), 1);
            QCOMPARE(e.prompts.messages[0].text,
                QStringLiteral("名前に「/」を含む名前や「.」「..」は指定できません"));
            QVERIFY(!editor.Closed);
            QCOMPARE(e.context.Slots.Slot(1, 3).NumName, QStringLiteral("cat"));
        }
        Editing e;
        FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
        editor.Form_Load();
        editor.inputNumName.clear();
        editor.Regist_Click();
        QVERIFY(editor.Closed);
        QCOMPARE(e.context.Slots.Slot(1, 3).NumName, QString());
    }

    void clearingAndCancelling()
    {
        Editing e;
        e.context.Options.owSeqStart = 2;
        {
            FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
            editor.Form_Load();
            FolderEditorWidget window(editor, nullptr);
            e.Find<QLineEdit>(window, "inputFolderName")->setText("edited");
            QTest::keyClicks(e.Find<QLineEdit>(window, "inputFolderName"), "x");
            e.Find<QPushButton>(window, "RegistCancel")->click();
            QCOMPARE(e.context.EditorResult, 0);
            QCOMPARE(e.context.Slots.Slot(1, 3).FolderName, QStringLiteral("Cats"));
            QVERIFY(e.base.Entries().isEmpty());
        }
        FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
        editor.Form_Load();
        FolderEditorWidget window(editor, nullptr);
        e.Find<QPushButton>(window, "InfoClear")->click();
        QCOMPARE(e.context.Slots.Slot(1, 3), (DestinationSlot { "", "", 0, "", 2 }));
        QCOMPARE(e.context.EditorResult, 1);
        QVERIFY(e.base.Exists("設定_フォルダ.ini"));
    }

    void browsingFillsPathAndName()
    {
        Editing e;
        FolderEditor editor(e.context, e.stores.PageStore, e.stores.Settings);
        editor.Form_Load();
        FolderEditorWidget window(editor, nullptr);
        e.prompts.chosenPath = "/home/me/Pics";
        e.Find<QPushButton>(window, "OpenFolder")->click();
        QCOMPARE(
            e.Find<QLineEdit>(window, "inputFolderPath")->text(), QStringLiteral("/home/me/Pics"));
        QCOMPARE(e.Find<QLineEdit>(window, "inputFolderName")->text(), QStringLiteral("Pics"));
        QCOMPARE(e.prompts.folderQuestion.text, QStringLiteral("フォルダを選択してください"));

        e.prompts.chosenPath = DesktopFolder().chopped(1);
        e.Find<QPushButton>(window, "OpenFolder")->click();
        QCOMPARE(
            e.Find<QLineEdit>(window, "inputFolderName")->text(), QStringLiteral("デスクトップ"));

        e.prompts.chosenPath.clear(); // cancelled: nothing changes
        e.Find<QPushButton>(window, "OpenFolder")->click();
        QCOMPARE(
            e.Find<QLineEdit>(window, "inputFolderName")->text(), QStringLiteral("デスクトップ"));
        QCOMPARE(
            e.context.Slots.Slot(1, 3).FolderName, QStringLiteral("Cats")); // nothing stored yet
    }
};

QTEST_MAIN(EditorsTest)
#include "tst_editors.moc"
