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
    setWindowTitle(QStringLiteral("フォルダ設定"));
    auto* layout = new QGridLayout(this);

    name_ = Field(QStringLiteral("inputFolderName"), this);
    path_ = Field(QStringLiteral("inputFolderPath"), this);
    path_->setMinimumWidth(260);
    auto* browse = new QPushButton(QStringLiteral("参照(&B)"), this);
    browse->setObjectName(QStringLiteral("OpenFolder"));
    browse->setAutoDefault(false);
    // Each field is named by its label, for screen readers.
    layout->addWidget(Caption(QStringLiteral("登録フォルダ名(&N)"), name_, this), 0, 0);
    layout->addWidget(name_, 0, 1, 1, 2);
    layout->addWidget(Caption(QStringLiteral("フォルダパス(&P)"), path_, this), 1, 0);
    layout->addWidget(path_, 1, 1);
    layout->addWidget(browse, 1, 2);

    auto* numbering = new QGroupBox(QStringLiteral("連番転送設定"), this);
    auto* inner = new QGridLayout(numbering);
    enableNum_
        = new QCheckBox(QStringLiteral("このフォルダ専用の連番転送を使用する(&U)"), numbering);
    enableNum_->setObjectName(QStringLiteral("inputEnableNum"));
    numName_ = Field(QStringLiteral("inputNumName"), numbering);
    nextNum_ = Field(QStringLiteral("inputNextNum"), numbering);
    inner->addWidget(enableNum_, 0, 0, 1, 2);
    inner->addWidget(Caption(QStringLiteral("名前(&A)"), numName_, numbering), 1, 0);
    inner->addWidget(numName_, 1, 1);
    inner->addWidget(Caption(QStringLiteral("次転送番号(&X)"), nextNum_, numbering), 2, 0);
    inner->addWidget(nextNum_, 2, 1);
    nextFileName_ = new QLabel(numbering);
    nextFileName_->setObjectName(QStringLiteral("NextFileName"));
    nextFileName_->setTextFormat(Qt::PlainText); // a name may look like markup
    inner->addWidget(nextFileName_, 3, 0, 1, 2);
    layout->addWidget(numbering, 2, 0, 1, 3);

    auto* buttons = new QVBoxLayout;
    auto* regist = new QPushButton(QStringLiteral("登録(&R)"), this);
    regist->setObjectName(QStringLiteral("Regist"));
    regist->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("RegistCancel"));
    cancel->setAutoDefault(false);
    auto* clear = new QPushButton(QStringLiteral("登録解除(&D)"), this);
    clear->setObjectName(QStringLiteral("InfoClear"));
    clear->setAutoDefault(false);
    buttons->addWidget(regist);
    buttons->addWidget(cancel);
    buttons->addWidget(clear);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 3, 3, 1);
    layout->addWidget(
        new QLabel(QStringLiteral(
                       "ファイルマネージャからフォルダ一覧へのドロップでもフォルダ登録が可能です"),
            this),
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
    nextFileName_->setText(QStringLiteral("次のファイル名：")
        + (name.isEmpty() ? QStringLiteral("―") : ShownFileName(name)));
    nextFileName_->setEnabled(editor_.inputEnableNum);
}

void FolderEditorWidget::CloseIfDone()
{
    if (editor_.Closed)
        accept();
}

void FolderEditorWidget::reject()
{
    editor_.RegistCancel_Click();
    QDialog::reject();
}

} // namespace vorn
