#include "QtUserPrompts.h"

#include <QMessageBox>

namespace vorn {

void QtUserPrompts::ShowMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.exec();
}

} // namespace vorn
