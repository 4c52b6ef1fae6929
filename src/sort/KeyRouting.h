#pragma once

#include "KeyBindings.h"

#include <QKeyEvent>

#include <map>

namespace vorn {

struct OptionSettings;

// A key event as the key map is to read it: the key the user pressed, or the key that
// stands in for the action the user gave it, or nothing at all.
struct RoutedKey {
    bool Dead = false; // a default key of an action the user gave other keys
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    quint32 NativeScanCode = 0;
};

// The keys the user chose, in front of the key map. A key bound to an action is handed
// on as that action's own default key (KeyActions::StandIn), on its press, its repeats
// and its release alike, so that it acts when the default key would; a default key of an
// action the user gave other keys does nothing. Without a binding every key passes as
// it is.
class KeyRouting {
public:
    explicit KeyRouting(const OptionSettings& options);

    const KeyBindings& Bindings() const { return bindings_; }
    void SetBindings(const KeyBindings& bindings);
    // The keys that do the action now, under the cursor key option.
    QList<QKeySequence> KeysOf(int action) const;

    // Routes a press or release. A release, and a repeat, go where the press went, even
    // when the modifiers changed meanwhile: a Ctrl+K bound to a slot lets go of that slot
    // however the keys are let go.
    RoutedKey Route(const QKeyEvent& event);
    // Where the event would go, remembering nothing.
    RoutedKey Peek(const QKeyEvent& event) const;

private:
    RoutedKey Resolve(const QKeyEvent& event) const;
    static quint64 Identity(const QKeyEvent& event);

    const OptionSettings& options_;
    KeyBindings bindings_;
    std::map<quint64, RoutedKey> pressed_; // where each key held down went
};

} // namespace vorn
