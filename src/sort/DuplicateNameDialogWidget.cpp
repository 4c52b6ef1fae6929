/*
 * Builds the window for the duplicate-name question and keeps it in step with a
 * DuplicateNameDialog, which holds the real state. A user action goes to one of that object's
 * handlers, and Show then copies the resulting state back into the controls. The window decides
 * nothing about names itself; it closes on confirm only when Command1_Click agrees. The dialog
 * object is held by reference and must outlive the window.
 */
#include "DuplicateNameDialogWidget.h"

#include "DuplicateNameDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vorn {

namespace {

QLabel* Label(const QString& text, QWidget* parent, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    // The labels show parts of file names: text, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

QGroupBox* Frame(const QString& title, QWidget* parent, QRect geometry)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

// Creates the controls at fixed positions, connects them and ends with Show, so the window opens
// with the state the dialog object already has. Controls inside a group box are placed relative to
// that box, and Qt deletes them all along with their parents.
DuplicateNameDialogWidget::DuplicateNameDialogWidget(DuplicateNameDialog& dialog, QWidget* parent)
    : QDialog(parent)
    , dialog_(dialog)
{
    setWindowTitle(QStringLiteral("ファイル名の重複"));
    setFixedSize(487, 180);

    Label(QStringLiteral("重複しないファイル名を設定してください。"), this, { 24, 16, 249, 17 });
    Label(QStringLiteral("重複状態のまま決定を押すと上書きします。"), this, { 24, 32, 249, 17 });

    QGroupBox* name = Frame(QStringLiteral("ファイル名設定(&F)"), this, { 8, 64, 281, 73 });
    inputFilename_ = new QLineEdit(name);
    // The visible caption belongs to the group box, so the field gets a name of its own for screen
    // readers.
    inputFilename_->setAccessibleName(QStringLiteral("ファイル名"));
    inputFilename_->setGeometry(16, 24, 209, 18);
    labelExtension_ = Label({}, name, { 230, 26, 41, 17 });
    useSeqNumber_ = new QCheckBox(QStringLiteral("連番を付加する(&S)"), name);
    useSeqNumber_->setGeometry(24, 48, 209, 17);

    auto* confirm = new QPushButton(QStringLiteral("決定(&O)"), this);
    confirm->setGeometry(112, 144, 81, 25);
    confirm->setDefault(true); // Enter confirms
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setGeometry(200, 144, 81, 25);

    QGroupBox* source = Frame(QStringLiteral("転送するファイルの情報"), this, { 296, 8, 185, 73 });
    labelSrcInfo_ = Label({}, source, { 16, 16, 153, 49 });
    QGroupBox* existing
        = Frame(QStringLiteral("重複しているファイルの情報"), this, { 296, 88, 185, 73 });
    labelDestInfo_ = Label({}, existing, { 16, 16, 153, 49 });
    // A long date form (or a large font) wraps instead of being cut off.
    labelSrcInfo_->setWordWrap(true);
    labelDestInfo_->setWordWrap(true);

    // textChanged also fires when the program sets the text, so changes made by Show are skipped
    // here.
    connect(inputFilename_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_)
            return;
        dialog_.inputFilename_Change(text);
        Show();
    });
    // clicked, unlike toggled, does not fire for setChecked, so Show can set the box without
    // starting the handler again.
    connect(useSeqNumber_, &QCheckBox::clicked, this, [this](bool checked) {
        dialog_.UseSeqNumber_Click(checked);
        Show();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        // On false the window stays open with the typed text in place, and the user can correct
        // the name.
        if (dialog_.Command1_Click(DuplicateNameDialog::ConfirmButton))
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        dialog_.Command1_Click(DuplicateNameDialog::CancelButton);
        // Calls the base class because Command1_Click has already recorded the cancel; the
        // override would only record it again.
        QDialog::reject();
    });
    Show();
}

// QDialog routes both Escape and the close box through this method, so the dialog object learns of
// a cancel that no button reported.
void DuplicateNameDialogWidget::reject()
{
    // Escape and the close box cancel.
    dialog_.Form_Unload();
    QDialog::reject();
}

void DuplicateNameDialogWidget::Show()
{
    // Without this guard, setText would send the text back through inputFilename_Change and look
    // up the files a second time.
    showing_ = true;
    // Setting the same text again would move the cursor to the end while the user is typing in the
    // middle of a name.
    if (inputFilename_->text() != dialog_.InputText)
        inputFilename_->setText(dialog_.InputText);
    showing_ = false;
    inputFilename_->setEnabled(dialog_.InputEnabled);
    useSeqNumber_->setChecked(dialog_.UseSeqNumber);
    labelExtension_->setText(dialog_.ExtensionText);
    labelSrcInfo_->setText(dialog_.SourceInfo);
    labelDestInfo_->setText(dialog_.DestinationInfo);
}

} // namespace vorn
