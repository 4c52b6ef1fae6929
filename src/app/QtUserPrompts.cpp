#include "QtUserPrompts.h"

#include "sort/DuplicateNameDialogWidget.h"

#include <QMessageBox>

namespace vorn {

void QtUserPrompts::ShowMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

void QtUserPrompts::ShowDuplicateNameDialog(DuplicateNameDialog& dialog)
{
    DuplicateNameDialogWidget window(dialog, parent_);
    window.exec();
}

} // namespace vorn
