#pragma once

#include "KeyBindings.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <array>
#include <functional>
#include <optional>

namespace vorn {

// The key editor ("キーの設定"): every action with its keys, in a working copy. The user
// picks an action, presses a key in the capture field and adds it; a key another action
// has is named before it is added, and adding moves it over; a key the keys file could
// not read back is refused, saying why. "決定" saves the keys file
// and closes, "キャンセル" and the close box discard the copy. The program's widget
// shows it and hands it what the user does.
class KeyEditor {
    Q_DECLARE_TR_FUNCTIONS(vorn::KeyEditor)

public:
    // `save` writes the keys file and says whether it could.
    using Saver = std::function<bool(const KeyBindings&)>;
    KeyEditor(const KeyBindings& bindings, int cursorKeyMode, Saver save);

    static int ActionCount() { return KeyAction::Count; }
    static QString ActionText(int action) { return KeyActions::Description(action); }
    QList<QKeySequence> Keys(int action) const;
    QString KeysText(int action) const { return KeyActions::KeysText(Keys(action)); }

    int Selected() const { return selected_; }
    void Select(int action);

    // A key the user pressed in the capture field.
    void Capture(QKeyCombination chord);
    std::optional<QKeySequence> Captured() const { return captured_; }
    // What the line under the field says of the captured key: which action has it now,
    // or that it cannot be given (Tab, or a key the keys file would not read back as
    // itself, with why); empty when it is free.
    QString CaptureNote() const;
    bool CanAdd() const;
    // Gives the captured key to the selected action, taking it from the one that had it.
    void AddCaptured();
    // Takes every key from the selected action.
    void ClearKeys();
    void RestoreDefaults();

    // Which action other than `except` has the key.
    std::optional<int> Holder(QKeyCombination chord, int except) const;

    // The keys file the working copy makes: lines for the actions whose keys are not
    // their defaults.
    KeyBindings Result() const;

    // "決定": saves; true when the dialog closes. A save that fails keeps it open, as
    // it was.
    bool Accept();
    bool Accepted() const { return accepted_; }

private:
    int cursorKeyMode_;
    Saver save_;
    std::array<QList<QKeySequence>, KeyAction::Count> keys_;
    int selected_ = 0;
    std::optional<QKeySequence> captured_;
    // Why the captured key could not be saved; empty when it can.
    QString unsaveable_;
    bool accepted_ = false;
};

} // namespace vorn
