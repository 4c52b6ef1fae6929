#include "PageEditorWidget.h"

#include "PageEditor.h"
#include "core/AccessKeys.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vorn {

PageEditorWidget::PageEditorWidget(PageEditor& editor, QWidget* parent)
    : QDialog(parent)
    , editor_(editor)
{
    //: The title of the page editor, which renames the current page.
    setWindowTitle(tr("ページ設定"));
    auto* layout = new QGridLayout(this);
    //: The page editor's label of the page's name.
    auto* caption = new QLabel(tr("ページ名(&N)"), this);
    layout->addWidget(caption, 0, 0, 1, 2);
    auto* name = new QLineEdit(editor.inputPageName, this);
    caption->setBuddy(name);
    name->setAccessibleName(WithoutAccessKey(caption->text())); // for screen readers
    name->setObjectName(QStringLiteral("inputPageName"));
    name->setMinimumWidth(240);
    layout->addWidget(name, 1, 0, 1, 2);
    //: The page editor's button that stores the name and closes the editor.
    auto* regist = new QPushButton(tr("登録(&R)"), this);
    regist->setDefault(true);
    //: The page editor's button that closes it and keeps the old name.
    auto* cancel = new QPushButton(tr("取消(&C)"), this);
    layout->addWidget(regist, 2, 0);
    layout->addWidget(cancel, 2, 1);

    connect(name, &QLineEdit::textEdited, this,
        [this](const QString& text) { editor_.inputPageName = text; });
    connect(regist, &QPushButton::clicked, this, [this] {
        editor_.Regist_Click();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &PageEditorWidget::reject);
}

void PageEditorWidget::reject()
{
    editor_.RegistCancel_Click();
    QDialog::reject();
}

} // namespace vorn
