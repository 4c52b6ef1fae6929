#include "KeyRouting.h"

#include "core/OptionSettings.h"

namespace vorn {

KeyRouting::KeyRouting(const OptionSettings& options)
    : options_(options)
{
}

void KeyRouting::SetBindings(const KeyBindings& bindings)
{
    bindings_ = bindings;
    pressed_.clear();
}

QList<QKeySequence> KeyRouting::KeysOf(int action) const
{
    return bindings_.KeysOf(action, options_.CursorKeyMode);
}

quint64 KeyRouting::Identity(const QKeyEvent& event)
{
    // The physical key where the system names it; otherwise the key and whether it is
    // on the keypad.
    constexpr quint64 kScanCode = quint64(1) << 40;
    constexpr quint64 kKeypad = quint64(1) << 41;
    if (event.nativeScanCode() != 0)
        return kScanCode | event.nativeScanCode();
    return quint64(quint32(event.key())) | (event.modifiers() & Qt::KeypadModifier ? kKeypad : 0);
}

RoutedKey KeyRouting::Resolve(const QKeyEvent& event) const
{
    RoutedKey passed { false, event.key(), event.modifiers(), event.nativeScanCode() };
    if (bindings_.IsEmpty())
        return passed;
    const QKeyCombination chord = ChordOf(event.key(), event.modifiers(), event.nativeScanCode());
    if (const auto action = bindings_.ActionBoundTo(chord)) {
        const QKeyCombination standIn = KeyActions::StandIn(*action);
        return { false, standIn.key(), standIn.keyboardModifiers(), 0 };
    }
    const VirtualKey key = TranslateKey(event.key(), event.modifiers(), event.nativeScanCode());
    const auto usual = KeyActions::DefaultActionOf(chord, key, options_.CursorKeyMode);
    if (usual && bindings_.Bound(*usual))
        return { true, 0, {}, 0 };
    return passed;
}

RoutedKey KeyRouting::Peek(const QKeyEvent& event) const
{
    const auto held = pressed_.find(Identity(event));
    if (held != pressed_.end() && (event.isAutoRepeat() || event.type() == QEvent::KeyRelease))
        return held->second;
    return Resolve(event);
}

RoutedKey KeyRouting::Route(const QKeyEvent& event)
{
    const quint64 identity = Identity(event);
    const auto held = pressed_.find(identity);
    if (event.type() == QEvent::KeyRelease) {
        if (held == pressed_.end())
            return Resolve(event);
        const RoutedKey routed = held->second;
        if (!event.isAutoRepeat())
            pressed_.erase(held);
        return routed;
    }
    if (held != pressed_.end() && event.isAutoRepeat())
        return held->second;
    const RoutedKey routed = Resolve(event);
    if (!bindings_.IsEmpty())
        pressed_[identity] = routed;
    return routed;
}

} // namespace vorn
