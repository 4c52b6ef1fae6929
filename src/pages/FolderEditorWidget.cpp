#include "FolderEditorWidget.h"

#include "FolderEditor.h"
#include "core/AccessKeys.h"
#include "platform/FileNames.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

QLineEdit* Field(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

// An enabled numbering box has the window's background, a disabled one the colour of
// button faces.
void ShowEnabled(QLineEdit* field, bool enabled)
{
    field->setEnabled(enabled);
    QPalette palette = field->palette();
    // The colours come from the parent, because the field's own palette already carries the ones
    // set here by an earlier call.
    const QPalette base = field->parentWidget()->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, base.color(QPalette::Button));
    palette.setColor(QPalette::Active, QPalette::Base, base.color(QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::Base, base.color(QPalette::Base));
    field->setPalette(palette);
}

QLabel* Caption(const QString& text, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(field); // the access key moves to the field
    field->setAccessibleName(WithoutAccessKey(text));
    return label;
}

} // namespace

FolderEditorWidget::FolderEditorWidget(FolderEditor& editor, QWidget* parent)
    : QDialog(parent)
    , editor_(editor)
{
    //: The title of the folder editor, which registers a slot's folder.
    setWindowTitle(tr("フォルダ設定"));
    auto* layout = new QGridLayout(this);

    name_ = Field(QStringLiteral("inputFolderName"), this);
    path_ = Field(QStringLiteral("inputFolderPath"), this);
    path_->setMinimumWidth(260);
    //: The folder editor's button that picks the folder in a folder dialog.
    auto* browse = new QPushButton(tr("参照(&B)"), this);
    browse->setObjectName(QStringLiteral("OpenFolder"));
    browse->setAutoDefault(false);
    // Each field is named by its label, for screen readers.
    //: The label of the name the slot shows in the folder list.
    layout->addWidget(Caption(tr("登録フォルダ名(&N)"), name_, this), 0, 0);
    layout->addWidget(name_, 0, 1, 1, 2);
    //: The label of the slot's folder.
    layout->addWidget(Caption(tr("フォルダパス(&P)"), path_, this), 1, 0);
    layout->addWidget(path_, 1, 1);
    layout->addWidget(browse, 1, 2);

    //: The title of the folder editor's box of the slot's own numbering.
    auto* numbering = new QGroupBox(tr("連番転送設定"), this);
    auto* inner = new QGridLayout(numbering);
    enableNum_
        //: A check box: the files sent to this slot are named by its own numbering.
        = new QCheckBox(tr("このフォルダ専用の連番転送を使用する(&U)"), numbering);
    enableNum_->setObjectName(QStringLiteral("inputEnableNum"));
    numName_ = Field(QStringLiteral("inputNumName"), numbering);
    nextNum_ = Field(QStringLiteral("inputNextNum"), numbering);
    inner->addWidget(enableNum_, 0, 0, 1, 2);
    //: The label of the name the slot's numbering puts before each number.
    inner->addWidget(Caption(tr("名前(&A)"), numName_, numbering), 1, 0);
    inner->addWidget(numName_, 1, 1);
    //: The label of the number the next file sent to the slot gets.
    inner->addWidget(Caption(tr("次転送番号(&X)"), nextNum_, numbering), 2, 0);
    inner->addWidget(nextNum_, 2, 1);
    nextFileName_ = new QLabel(numbering);
    nextFileName_->setObjectName(QStringLiteral("NextFileName"));
    nextFileName_->setTextFormat(Qt::PlainText); // a name may look like markup
    inner->addWidget(nextFileName_, 3, 0, 1, 2);
    layout->addWidget(numbering, 2, 0, 1, 3);

    auto* buttons = new QVBoxLayout;
    //: The folder editor's button that stores the slot and closes the editor.
    auto* regist = new QPushButton(tr("登録(&R)"), this);
    regist->setObjectName(QStringLiteral("Regist"));
    regist->setDefault(true);
    //: The folder editor's button that closes it and forgets every change.
    auto* cancel = new QPushButton(tr("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("RegistCancel"));
    cancel->setAutoDefault(false);
    //: The folder editor's button that empties the slot.
    auto* clear = new QPushButton(tr("登録解除(&D)"), this);
    clear->setObjectName(QStringLiteral("InfoClear"));
    clear->setAutoDefault(false);
    buttons->addWidget(regist);
    buttons->addWidget(cancel);
    buttons->addWidget(clear);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 3, 3, 1);
    layout->addWidget(
        //: A hint at the foot of the folder editor.
        new QLabel(
            tr("ファイルマネージャからフォルダ一覧へのドロップでもフォルダ登録が可能です"), this),
        3, 0, 1, 4);

    connect(name_, &QLineEdit::textEdited, this,
        [this](const QString& t) { editor_.inputFolderName = t; });
    // The next file name follows every key typed into what it is made of.
    connect(path_, &QLineEdit::textEdited, this, [this](const QString& t) {
        editor_.inputFolderPath = t;
        ShowNextFileName();
    });
    connect(numName_, &QLineEdit::textEdited, this, [this](const QString& t) {
        editor_.inputNumName = t;
        ShowNextFileName();
    });
    connect(nextNum_, &QLineEdit::textEdited, this, [this](const QString& t) {
        editor_.inputNextNum = t;
        ShowNextFileName();
    });
    connect(enableNum_, &QCheckBox::clicked, this, [this](bool checked) {
        editor_.inputEnableNum_Click(checked);
        Show();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        editor_.OpenFolder_Click();
        Show();
    });
    connect(regist, &QPushButton::clicked, this, [this] {
        editor_.Regist_Click();
        CloseIfDone();
    });
    connect(cancel, &QPushButton::clicked, this, &FolderEditorWidget::reject);
    connect(clear, &QPushButton::clicked, this, [this] {
        editor_.InfoClear_Click();
        CloseIfDone();
    });
    Show();
}

void FolderEditorWidget::Show()
{
    name_->setText(editor_.inputFolderName);
    path_->setText(editor_.inputFolderPath);
    enableNum_->setChecked(editor_.inputEnableNum);
    numName_->setText(editor_.inputNumName);
    nextNum_->setText(editor_.inputNextNum);
    ShowEnabled(numName_, editor_.NumNameEnabled);
    ShowEnabled(nextNum_, editor_.NextNumEnabled);
    ShowNextFileName();
}

void FolderEditorWidget::ShowNextFileName()
{
    const QString name = editor_.NextFileName();
    //: In the folder editor: the name the slot's numbering gives the next file sent to
    //: it; %1 is the name, or a dash when there is none.
    nextFileName_->setText(
        tr("次のファイル名：%1").arg(name.isEmpty() ? QStringLiteral("―") : ShownFileName(name)));
    nextFileName_->setEnabled(editor_.inputEnableNum);
}

void FolderEditorWidget::CloseIfDone()
{
    // Closed is set once the slot has been stored or cleared, so the dialog then ends as accepted.
    if (editor_.Closed)
        accept();
}

void FolderEditorWidget::reject()
{
    editor_.RegistCancel_Click();
    // The base class is named explicitly, as a plain reject() would call this override again
    // without end.
    QDialog::reject();
}

} // namespace vorn
