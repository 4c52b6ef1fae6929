#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace vorn {

class KeyBindings;

// Every key and mouse action, and how to register a folder and make a page, in a
// window of its own that stays open beside the main window (F1).
class HelpWindow final : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent);

    // The help with the keys as the keys file binds them; without a binding, as the
    // program has always had them.
    static QString HelpText();
    static QString HelpText(const KeyBindings& bindings, int cursorKeyMode);
    void SetText(const QString& text);

private:
    // The keys section, one action a line with the keys that do it now.
    static QString BoundKeysText(const KeyBindings& bindings, int cursorKeyMode);

    QPlainTextEdit* text_ = nullptr;
};

} // namespace vorn
