#pragma once

#include <QString>

namespace vorn {

class DuplicateNameDialog;

// Everything the user must see or answer goes through this interface: the program
// shows Qt dialogs, the tests answer in code.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A modal message with only an OK button and no icon.
    virtual void ShowMessage(const QString& text, const QString& title = DefaultTitle()) = 0;

    // Shows the duplicate-name question modally; returns when the user closed it,
    // having called the dialog's event handlers for what they did.
    virtual void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) = 0;

    static QString DefaultTitle() { return QStringLiteral("Vorn"); }
};

} // namespace vorn
