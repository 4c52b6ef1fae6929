#include "DuplicateNameDialogWidget.h"

#include "DuplicateNameDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QVBoxLayout>

namespace vorn {

namespace {

QLabel* Label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The labels show parts of file names: text, never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

DuplicateNameDialogWidget::DuplicateNameDialogWidget(DuplicateNameDialog& dialog, QWidget* parent)
    : QDialog(parent)
    , dialog_(dialog)
{
    //: Title of the dialog asked when a picture's name is taken in the destination folder.
    setWindowTitle(tr("ファイル名の重複"));

    // Laid out as designed (487 x 180 at the usual font: the question and the name on
    // the left, the two files' facts on the right), and as large as the texts need
    // where they need more: a long date form, a large size, a larger font.
    auto* messages = new QVBoxLayout;
    messages->setContentsMargins(16, 8, 0, 0);
    messages->setSpacing(0);
    messages->addWidget(Label(tr("重複しないファイル名を設定してください。"), this));
    //: "決定" is the dialog's OK button: with a name that is still taken, it overwrites
    //: the file of that name.
    messages->addWidget(Label(tr("重複状態のまま決定を押すと上書きします。"), this));

    //: Frame around the new name and the numbering box; F is its access key.
    auto* name = new QGroupBox(tr("ファイル名設定(&F)"), this);
    name->setMinimumWidth(281);
    inputFilename_ = new QLineEdit(name);
    //: What a screen reader calls the field with the new name, without its extension.
    inputFilename_->setAccessibleName(tr("ファイル名"));
    inputFilename_->setMinimumWidth(209);
    labelExtension_ = Label({}, name);
    labelExtension_->setMinimumWidth(41);
    //: Check box: append the next free sequence number to the name.
    useSeqNumber_ = new QCheckBox(tr("連番を付加する(&S)"), name);
    auto* nameFields = new QGridLayout(name);
    nameFields->setContentsMargins(16, 8, 8, 8);
    nameFields->setVerticalSpacing(4);
    nameFields->addWidget(inputFilename_, 0, 0);
    nameFields->addWidget(labelExtension_, 0, 1);
    nameFields->addWidget(useSeqNumber_, 1, 0, 1, 2);
    nameFields->setColumnStretch(0, 1);

    //: Button: store the picture under the name shown.
    auto* confirm = new QPushButton(tr("決定(&O)"), this);
    confirm->setDefault(true); // Enter confirms
    //: Button: leave the picture where it is.
    auto* cancel = new QPushButton(tr("取消(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 8, 0);
    buttons->addStretch();
    for (QPushButton* button : { confirm, cancel }) {
        button->setMinimumSize(81, 25);
        buttons->addWidget(button);
    }

    auto* left = new QVBoxLayout;
    left->addLayout(messages);
    left->addSpacing(8);
    left->addWidget(name);
    left->addStretch();
    left->addLayout(buttons);

    auto* right = new QVBoxLayout;
    auto facts = [this, right](const QString& title) {
        auto* frame = new QGroupBox(title, this);
        frame->setMinimumWidth(185);
        QLabel* label = Label({}, frame);
        label->setMinimumSize(153, 49);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* inside = new QVBoxLayout(frame);
        inside->setContentsMargins(16, 4, 16, 4);
        inside->addWidget(label);
        right->addWidget(frame);
        return label;
    };
    //: Frame title: size and date of the picture being moved or copied.
    labelSrcInfo_ = facts(tr("転送するファイルの情報"));
    //: Frame title: size and date of the file of that name already in the folder.
    labelDestInfo_ = facts(tr("重複しているファイルの情報"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 6, 8);
    layout->setSpacing(7);
    layout->addLayout(left);
    layout->addLayout(right);
    // Never smaller or larger than what it shows needs.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(inputFilename_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_)
            return;
        dialog_.inputFilename_Change(text);
        Show();
    });
    connect(useSeqNumber_, &QCheckBox::clicked, this, [this](bool checked) {
        dialog_.UseSeqNumber_Click(checked);
        Show();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (dialog_.Command1_Click(DuplicateNameDialog::ConfirmButton))
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        dialog_.Command1_Click(DuplicateNameDialog::CancelButton);
        QDialog::reject();
    });
    for (QAbstractButton* button :
        std::initializer_list<QAbstractButton*> { useSeqNumber_, confirm, cancel })
        button->installEventFilter(this);
    Show();
    // The dialog opens in the middle of sorting, with the sorter's fingers on the digits
    // and Space: none of them may type into the name or press a button. The proposed
    // name stays until the user goes to it (Alt+F, Tab or a click); Enter confirms and
    // Escape cancels, as ever.
    setFocus(Qt::OtherFocusReason);
}

bool DuplicateNameDialogWidget::eventFilter(QObject* watched, QEvent* event)
{
    // An access key acts at once, not after the button's pressed look has shown: the
    // Enter that follows Alt+S straight away confirms the numbered name.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->isEnabled())
            button->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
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
