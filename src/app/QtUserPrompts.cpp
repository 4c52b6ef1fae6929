#include "QtUserPrompts.h"

#include "pages/FolderEditorWidget.h"
#include "pages/PageEditorWidget.h"
#include "settings/OptionDialogWidget.h"
#include "sort/DuplicateNameDialogWidget.h"
#include "sort/KeyEditorWidget.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vorn {

void QtUserPrompts::ShowMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtUserPrompts::AskOkCancel(const QString& text, const QString& title)
{
    QMessageBox box(
        QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    // File names may look like markup ("<b>x.jpg"); the question shows them as they are.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

namespace {

// "*.jpg" becomes "*.[jJ][pP][gG]": Linux names are case-sensitive, and a camera's
// B.JPG must be offered like a.jpg.
QString AnyCase(const QString& pattern)
{
    QString glob;
    for (const QChar c : pattern)
        glob += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
    return glob;
}

} // namespace

QString QtUserPrompts::ChooseOpenFile(
    const QString& filterName, const QStringList& patterns, const QString& start)
{
    QStringList globs;
    for (const QString& pattern : patterns)
        globs << AnyCase(pattern);
    return QFileDialog::getOpenFileName(
        parent_, QString(), start, filterName + QStringLiteral(" (") + globs.join(u' ') + u')');
}

QString QtUserPrompts::ChooseFolder(const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent_, title, start);
}

void QtUserPrompts::ShowDuplicateNameDialog(DuplicateNameDialog& dialog)
{
    DuplicateNameDialogWidget window(dialog, parent_);
    window.exec();
}

void QtUserPrompts::ShowPageEditor(PageEditor& editor)
{
    PageEditorWidget window(editor, parent_);
    window.exec();
}

void QtUserPrompts::ShowFolderEditor(FolderEditor& editor)
{
    FolderEditorWidget window(editor, parent_);
    window.exec();
}

void QtUserPrompts::ShowOptionDialog(OptionDialog& dialog)
{
    OptionDialogWidget window(dialog, parent_);
    window.exec();
}

void QtUserPrompts::ShowKeyEditor(KeyEditor& editor)
{
    KeyEditorWidget window(editor, parent_);
    window.exec();
}

} // namespace vorn
