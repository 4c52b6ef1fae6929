#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

class DuplicateNameDialog;
class FolderEditor;
class KeyEditor;
class OptionDialog;
class PageEditor;

// Everything the user must see or answer goes through this interface: the program
// shows Qt dialogs, the tests answer in code.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A modal message with only an OK button and no icon.
    virtual void ShowMessage(const QString& text, const QString& title = DefaultTitle()) = 0;

    // A modal question with OK and Cancel, Cancel the default; true for OK.
    virtual bool AskOkCancel(const QString& text, const QString& title = DefaultTitle()) = 0;

    // A file to open, chosen in a file dialog with one filter ("イメージファイル" and
    // its patterns) that starts in the folder `start`; empty text when the user
    // cancelled.
    virtual QString ChooseOpenFile(
        const QString& filterName, const QStringList& patterns, const QString& start)
        = 0;

    // A folder chosen in a folder dialog with this title, starting at `start`; empty
    // text when the user cancelled.
    virtual QString ChooseFolder(const QString& title, const QString& start) = 0;

    // Shows the duplicate-name question modally; returns when the user closed it,
    // having called the dialog's event handlers for what they did.
    virtual void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) = 0;

    // The editors and the option dialog, shown modally the same way: each returns when
    // the user closed it, having called the editor's handlers for what they did.
    virtual void ShowPageEditor(PageEditor& editor) = 0;
    virtual void ShowFolderEditor(FolderEditor& editor) = 0;
    virtual void ShowOptionDialog(OptionDialog& dialog) = 0;
    virtual void ShowKeyEditor(KeyEditor& editor) = 0;

    static QString DefaultTitle() { return QStringLiteral("Vorn"); }
};

} // namespace vorn
