#pragma once

#include <Qt>

namespace vorn {

// A key as the key map reads it: a Windows virtual-key code and a modifier mask
// (1 Shift, 2 Ctrl, 4 Alt, added together).
struct VirtualKey {
    int Code = 0; // 0: a key the program does not use
    int Mask = 0;
    bool operator==(const VirtualKey&) const = default;
};

namespace vk {
inline constexpr int Backspace = 8, Enter = 13, Shift = 16, Space = 32, End = 35, Home = 36,
                     Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46, Digit0 = 48, KeyC = 67,
                     KeyL = 76, KeyM = 77, KeyT = 84, KeyX = 88, KeyZ = 90, Numpad0 = 96,
                     NumpadPlus = 107, NumpadMinus = 109, OemPlus = 187, OemMinus = 189;
} // namespace vk

// Translates a Qt key event. Keys act by the key pressed, not by the character Shift
// makes of it: on X11 the native scan code names the physical key, so Shift+3 is the
// digit key 51 with Shift (whatever the layout prints on it) and Shift with the minus
// key is still 189. Where there is no scan code (other platforms, synthetic events) the
// shifted characters of a US layout are mapped back to their keys. The keypad is told
// by Qt's keypad modifier, which is not part of the mask.
VirtualKey TranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

} // namespace vorn
