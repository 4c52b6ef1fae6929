#include "KeyTranslation.h"

#include "core/InputMasks.h"

namespace vorn {

namespace {

// X11 key codes (evdev codes + 8) of the main block's physical keys that the key map
// uses: the digit row and the minus key.
int FromScanCode(quint32 scanCode)
{
    if (scanCode >= 10 && scanCode <= 18) // 1 to 9
        return vk::Digit0 + int(scanCode) - 9;
    if (scanCode == 19)
        return vk::Digit0;
    if (scanCode == 20)
        return vk::OemMinus;
    return 0;
}

int FromKeypad(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return vk::Numpad0 + key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Plus: return vk::NumpadPlus;
    case Qt::Key_Minus: return vk::NumpadMinus;
    case Qt::Key_Enter:
    case Qt::Key_Return: return vk::Enter;
    case Qt::Key_Home: return vk::Home; // 7 and 1 with Num Lock off
    case Qt::Key_End: return vk::End;
    default: return 0;
    }
}

int FromKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + key - Qt::Key_A;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return vk::Digit0 + key - Qt::Key_0;
    switch (key) {
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_Backspace: return vk::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Shift: return vk::Shift;
    // The main block's plus key: Shift with "=" (US) or ";" (Japanese) arrives as "+".
    case Qt::Key_Plus:
    case Qt::Key_Equal: return vk::OemPlus;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return vk::OemMinus;
    // Shifted digits of a US layout, back to their keys.
    case Qt::Key_Exclam: return vk::Digit0 + 1;
    case Qt::Key_At: return vk::Digit0 + 2;
    case Qt::Key_NumberSign: return vk::Digit0 + 3;
    case Qt::Key_Dollar: return vk::Digit0 + 4;
    case Qt::Key_Percent: return vk::Digit0 + 5;
    case Qt::Key_AsciiCircum: return vk::Digit0 + 6;
    case Qt::Key_Ampersand: return vk::Digit0 + 7;
    case Qt::Key_Asterisk: return vk::Digit0 + 8;
    case Qt::Key_ParenLeft: return vk::Digit0 + 9;
    case Qt::Key_ParenRight: return vk::Digit0;
    default: return 0;
    }
}

} // namespace

VirtualKey TranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    const int mask = ModifierMask(modifiers);
    if (modifiers & Qt::KeypadModifier) {
        if (const int code = FromKeypad(qtKey))
            return { code, mask };
        // With Num Lock off the keypad sends arrows and Delete, which count as such;
        // its "*" must never pass for the digit 8 of a US layout.
        const bool navigation
            = (qtKey >= Qt::Key_Left && qtKey <= Qt::Key_Down) || qtKey == Qt::Key_Delete;
        return { navigation ? FromKey(qtKey) : 0, mask };
    }
    if (const int code = FromScanCode(nativeScanCode))
        return { code, mask };
    return { FromKey(qtKey), mask };
}

} // namespace vorn
