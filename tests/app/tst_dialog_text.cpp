#include "app/HelpWindow.h"
#include "app/InterfaceTranslations.h"
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "app/ProgramStores.h"
#include "app/QtUserPrompts.h"
#include "core/ProgramContext.h"
#include "pages/FolderEditor.h"
#include "pages/PageEditor.h"
#include "settings/OptionDialog.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/KeyBindings.h"
#include "sort/KeyEditor.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

using namespace vorn;
using namespace vorn::test;

namespace {

// A caption as it is drawn: without the access key's marker.
QString Drawn(const QString& caption)
{
    QString text = caption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

int Widest(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Every text of the window that does not fit the room its control gives it, as
// "text: needed > room". A label wraps only in a message box, which is made to wrap.
QStringList CutTexts(QWidget& window)
{
    QStringList cut;
    auto report = [&cut](const QString& text, int needed, int room) {
        if (needed > room)
            cut << QStringLiteral("%1: %2 > %3").arg(text).arg(needed).arg(room);
    };
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        const QString text = label->textFormat() == Qt::PlainText || label->buddy() == nullptr
            ? label->text()
            : Drawn(label->text());
        const QRect room = label->contentsRect().adjusted(
            label->margin(), label->margin(), -label->margin(), -label->margin());
        const bool wraps = label->wordWrap() && qobject_cast<QMessageBox*>(&window) != nullptr;
        if (wraps) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text);
            report(text, needed.height(), room.height());
        } else {
            report(text, Widest(metrics, Drawn(text)), room.width());
            report(text, metrics.height() * int(text.count(u'\n') + 1), room.height());
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QString text = Drawn(button->text());
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button) != nullptr)
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button) != nullptr)
            contents = QStyle::SE_RadioButtonContents;
        else if (qobject_cast<QPushButton*>(button) == nullptr)
            continue;
        const QRect room = button->style()->subElementRect(contents, &option, button);
        // A check box's text starts a few points into its contents.
        const int inset = contents == QStyle::SE_PushButtonContents ? 0 : 2;
        report(text, QFontMetrics(button->font()).horizontalAdvance(text) + inset, room.width());
    }
    for (QComboBox* combo : window.findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(&window))
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect room = combo->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics metrics(combo->font());
        for (int i = 0; i < combo->count(); ++i)
            report(combo->itemText(i), metrics.horizontalAdvance(combo->itemText(i)), room.width());
    }
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (!frame->isVisibleTo(&window) || frame->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.textAlignment = frame->alignment();
        const QString text = Drawn(frame->title());
        // The title's own room is as wide as the title: what counts is the frame.
        report(text, QFontMetrics(frame->font()).horizontalAdvance(text) + 16, frame->width());
    }
    for (QTreeWidget* tree : window.findChildren<QTreeWidget*>()) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(i);
            const QRect room = tree->visualItemRect(item);
            report(item->text(0), QFontMetrics(tree->font()).horizontalAdvance(item->text(0)),
                std::min(room.width(), tree->viewport()->width()));
        }
    }
    return cut;
}

QString Scale()
{
    return QString::number(qApp->devicePixelRatio());
}

// The interface language of this run: "" for the program's own Japanese, "en".
QString Language()
{
    return qEnvironmentVariable("VORN_TEST_LANGUAGE");
}

// Checks the window on show, leaves its picture in the build folder, and closes it.
void Check(QWidget& window, const QString& name)
{
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList cut = CutTexts(window);
    const QString folder = QStringLiteral(VORN_SCREENSHOTS);
    QDir().mkpath(folder);
    window.grab().save(folder + u'/' + name + (Language().isEmpty() ? QString() : u'-' + Language())
        + QStringLiteral("-x") + Scale() + ".png");
    QVERIFY2(cut.isEmpty(),
        qPrintable(name + QStringLiteral(" at ") + Scale() + "x " + Language() + ": "
            + cut.join(QStringLiteral("; "))));
}

// Runs `open`, which shows a modal dialog, and hands the dialog to `inspect` once it is
// up; then closes it as Escape would.
void WhileOpen(const std::function<void()>& open, const std::function<void(QDialog&)>& inspect)
{
    bool seen = false;
    std::function<void()> look;
    look = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(10, qApp, look);
            return;
        }
        seen = true;
        inspect(*dialog);
        dialog->reject();
    };
    QTimer::singleShot(0, qApp, look);
    open();
    QVERIFY(seen);
}

// A sandboxed program state whose dialogs are shown by the program's own prompts.
struct Dialogs {
    Dialogs()
        : context(base.Path(), base.Path(), prompts)
    {
        context.Pages.PageCount = 2;
        context.Pages.PageNames[0] = QStringLiteral("風景");
        context.Pages.PageNames[1] = QStringLiteral("家族の写真");
        context.Slots.Slot(0, 3)
            = { QStringLiteral("猫の写真"), base.Path(), 1, QStringLiteral("cat"), 12 };
        context.EditSlot = 3;
    }

    Sandbox base;
    FakeWindow window;
    QtUserPrompts prompts;
    ProgramContext context;
    ProgramStores stores { context, window };
};

} // namespace

// Every dialog the program shows, at the scale this run was started with (the test
// runs at 1 and at 2): no caption, entry or message is cut by its control. Their
// pictures go to the build folder's screenshots.
class DialogTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The main window at its designed size, the smallest a first start opens it at:
    // its pane titles and buttons fit.
    void mainWindow()
    {
        Sandbox base;
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        window.ShowAsPlaced();
        window.resize(639, 509 + window.menuBar()->height());
        QTRY_COMPARE(window.width(), 639);
        Check(window, QStringLiteral("main-window"));
    }

    void optionDialogPages()
    {
        Dialogs d;
        OptionDialog dialog(d.context, d.stores.Settings);
        dialog.Form_Load();
        WhileOpen([&] { d.prompts.ShowOptionDialog(dialog); },
            [](QDialog& w) {
                auto* tree = w.findChild<QTreeWidget*>();
                for (int page = 0; page < tree->topLevelItemCount(); ++page) {
                    tree->setCurrentItem(tree->topLevelItem(page));
                    Check(w, QStringLiteral("option-%1").arg(page));
                }
            });
    }

    void editors()
    {
        Dialogs d;
        FolderEditor folders(d.context, d.stores.PageStore, d.stores.Settings);
        folders.Form_Load();
        WhileOpen([&] { d.prompts.ShowFolderEditor(folders); },
            [](QDialog& w) { Check(w, QStringLiteral("folder-editor")); });
        PageEditor pages(d.context, d.stores.PageStore);
        pages.Form_Load();
        WhileOpen([&] { d.prompts.ShowPageEditor(pages); },
            [](QDialog& w) { Check(w, QStringLiteral("page-editor")); });
    }

    // Both files' facts: a large size and the date in the locale's short form (the test
    // runs in the C locale, whose form is the longest).
    void duplicateNameDialog()
    {
        Dialogs d;
        const QString source = d.base.MakeFolder("src");
        const QString dest = d.base.MakeFolder("dest");
        for (const QString& folder : { source, dest }) {
            QFile file(folder + QStringLiteral("IMG_20261231_235959.jpg"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(123'456'789'012)); // sparse
            QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                QFileDevice::FileModificationTime));
            file.close();
        }
        DuplicateNameDialog dialog(d.prompts);
        dialog.SetSeqenceParam(3, "_", 1);
        WhileOpen([&] { dialog.GetFileName("IMG_20261231_235959.jpg", source, dest); },
            [](QDialog& w) { Check(w, QStringLiteral("same-name")); });
    }

    // The help's lines fit its window: none needs scrolling sideways.
    void help()
    {
        HelpWindow help(nullptr);
        help.show();
        Check(help, QStringLiteral("help"));
        auto* text = help.findChild<QPlainTextEdit*>();
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    }

    // The key editor naming the longest action that has a key already, and the help
    // with keys the user chose.
    void keysTheUserChose()
    {
        Dialogs d;
        const KeyBindings bound = KeyBindingsFile::Parse(
            { "\"SendToSlot3\",\"Ctrl+Shift+PgDown\"",
                "\"OpenSlotFolder9\",\"Ctrl+Alt+Shift+Backspace\"", "\"Undo\",\"\"" })
                                      .bindings;
        KeyEditor editor(bound, 1, {});
        editor.Capture(QKeyCombination(Qt::ControlModifier, Qt::Key_3));
        WhileOpen([&] { d.prompts.ShowKeyEditor(editor); },
            [](QDialog& w) { Check(w, QStringLiteral("key-editor")); });
        QVERIFY(
            editor.CaptureNote().contains(KeyActions::Description(KeyAction::OpenSlotFolder0 + 3)));
        HelpWindow help(nullptr);
        help.SetText(HelpWindow::HelpText(bound, 1));
        help.show();
        Check(help, QStringLiteral("help-keys-bound"));
        QCOMPARE(help.findChild<QPlainTextEdit*>()->horizontalScrollBar()->maximum(), 0);
    }

    void messageBoxes()
    {
        Dialogs d;
        const QString longPath = d.base.Path()
            + QStringLiteral(
                "とても長い名前のフォルダ/さらに長い名前のフォルダ/IMG_20261231_235959.jpg");
        WhileOpen([&] { d.prompts.ShowMessage(MainWindow::AboutText(), "Vorn(Tidyframe)"); },
            [](QDialog& w) { Check(w, QStringLiteral("message-about")); });
        WhileOpen(
            [&] {
                static_cast<UserPrompts&>(d.prompts).AskOkCancel(
                    longPath + QStringLiteral("を削除しますか？"));
            },
            [](QDialog& w) { Check(w, QStringLiteral("message-delete")); });
        WhileOpen(
            [&] {
                static_cast<UserPrompts&>(d.prompts).ShowMessage(QStringLiteral(
                    "接続文字に「/」や「\"」などファイル名に使えない文字は指定できません"));
            },
            [](QDialog& w) { Check(w, QStringLiteral("message-connect")); });
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The English run takes the catalogue as the build made it.
    InterfaceTranslations translations;
    if (Language() == u"en"
        && translations.Install(InterfaceLanguage::English, QStringLiteral(VORN_BIN_DIR))
            != InterfaceLanguage::English) {
        std::fprintf(stderr, "no English catalogue in %s/translations\n", VORN_BIN_DIR);
        return 1;
    }
    DialogTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialog_text.moc"
