#pragma once

#include <QString>

namespace vorn {

// Everything the user must see or answer goes through this interface: the program
// shows Qt dialogs, the tests answer in code.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A modal message with only an OK button and no icon.
    virtual void ShowMessage(const QString& text, const QString& title = DefaultTitle()) = 0;

    static QString DefaultTitle() { return QStringLiteral("Vorn"); }
};

} // namespace vorn
