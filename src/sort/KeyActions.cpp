#include "KeyActions.h"

#include "KeyText.h"

#include <array>

namespace vorn {

namespace {

constexpr int kShiftAloneMask = 1;
constexpr int kCtrlAloneMask = 2;

struct ActionRow {
    const char* name;
    const char* description;
};

// The actions other than the twenty slot keys, in the order of KeyAction.
constexpr std::array<ActionRow, 6> kBefore { {
    { "NextPicture", QT_TRANSLATE_NOOP("vorn::KeyActions", "次の画像") },
    { "PreviousPicture", QT_TRANSLATE_NOOP("vorn::KeyActions", "前の画像") },
    { "FirstPicture", QT_TRANSLATE_NOOP("vorn::KeyActions", "最初の画像") },
    { "LastPicture", QT_TRANSLATE_NOOP("vorn::KeyActions", "最後の画像") },
    { "NextPage", QT_TRANSLATE_NOOP("vorn::KeyActions", "次のページ") },
    { "PreviousPage", QT_TRANSLATE_NOOP("vorn::KeyActions", "前のページ") },
} };
constexpr std::array<ActionRow, 11> kAfter { {
    { "MoveMode", QT_TRANSLATE_NOOP("vorn::KeyActions", "移動モード") },
    { "CopyMode", QT_TRANSLATE_NOOP("vorn::KeyActions", "コピーモード") },
    { "ToggleLock", QT_TRANSLATE_NOOP("vorn::KeyActions", "転送・削除ロックの切り替え") },
    { "Delete", QT_TRANSLATE_NOOP("vorn::KeyActions", "画像を削除") },
    { "Undo", QT_TRANSLATE_NOOP("vorn::KeyActions", "元に戻す") },
    { "FitOrActualSize",
        QT_TRANSLATE_NOOP("vorn::KeyActions", "ウィンドウに合わせる / 実寸で表示") },
    { "ZoomIn", QT_TRANSLATE_NOOP("vorn::KeyActions", "拡大") },
    { "ZoomOut", QT_TRANSLATE_NOOP("vorn::KeyActions", "縮小") },
    { "FullScreen", QT_TRANSLATE_NOOP("vorn::KeyActions", "画像だけを全画面に表示") },
    { "Filmstrip", QT_TRANSLATE_NOOP("vorn::KeyActions", "フィルムストリップの表示") },
    { "Help", QT_TRANSLATE_NOOP("vorn::KeyActions", "キーとマウスの操作") },
} };
static_assert(kBefore.size() == KeyAction::SendToSlot0);
static_assert(kAfter.size() == KeyAction::Count - KeyAction::MoveMode);

bool IsSlotAction(int action, int first)
{
    return action >= first && action < first + 10;
}

QKeySequence DefaultKey(int key, Qt::KeyboardModifiers modifiers = {})
{
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

} // namespace

QString KeyActions::Name(int action)
{
    if (action >= 0 && action < KeyAction::SendToSlot0)
        return QString::fromLatin1(kBefore[std::size_t(action)].name);
    if (IsSlotAction(action, KeyAction::SendToSlot0))
        return QStringLiteral("SendToSlot%1").arg(action - KeyAction::SendToSlot0);
    if (IsSlotAction(action, KeyAction::OpenSlotFolder0))
        return QStringLiteral("OpenSlotFolder%1").arg(action - KeyAction::OpenSlotFolder0);
    if (action >= KeyAction::MoveMode && action < KeyAction::Count)
        return QString::fromLatin1(kAfter[std::size_t(action - KeyAction::MoveMode)].name);
    return QString();
}

std::optional<int> KeyActions::Named(QStringView name)
{
    for (int action = 0; action < KeyAction::Count; ++action) {
        if (name.compare(Name(action), Qt::CaseInsensitive) == 0)
            return action;
    }
    return std::nullopt;
}

QString KeyActions::Description(int action)
{
    if (action >= 0 && action < KeyAction::SendToSlot0)
        return tr(kBefore[std::size_t(action)].description);
    if (IsSlotAction(action, KeyAction::SendToSlot0))
        //: An action a key can be given: sends the picture to slot %1 of the page.
        return tr("画像をフォルダ %1 へ転送").arg(action - KeyAction::SendToSlot0);
    if (IsSlotAction(action, KeyAction::OpenSlotFolder0))
        //: An action a key can be given: opens the folder of slot %1 as the source folder.
        return tr("フォルダ %1 を転送元として開く").arg(action - KeyAction::OpenSlotFolder0);
    if (action >= KeyAction::MoveMode && action < KeyAction::Count)
        return tr(kAfter[std::size_t(action - KeyAction::MoveMode)].description);
    return QString();
}

QList<QKeySequence> KeyActions::DefaultKeys(int action, int cursorKeyMode)
{
    const bool arrowsStep = cursorKeyMode == 1;
    if (IsSlotAction(action, KeyAction::SendToSlot0)) {
        const int digit = Qt::Key_0 + action - KeyAction::SendToSlot0;
        return { DefaultKey(digit), DefaultKey(digit, Qt::KeypadModifier) };
    }
    if (IsSlotAction(action, KeyAction::OpenSlotFolder0)) {
        const int digit = Qt::Key_0 + action - KeyAction::OpenSlotFolder0;
        return { DefaultKey(digit, Qt::ControlModifier),
            DefaultKey(digit, Qt::ControlModifier | Qt::KeypadModifier) };
    }
    QList<QKeySequence> keys;
    switch (action) {
    case KeyAction::NextPicture:
        keys = { DefaultKey(Qt::Key_Space) };
        if (arrowsStep)
            keys << DefaultKey(Qt::Key_Right);
        break;
    case KeyAction::PreviousPicture:
        keys = { DefaultKey(Qt::Key_Space, Qt::ShiftModifier), DefaultKey(Qt::Key_Backspace) };
        if (arrowsStep)
            keys << DefaultKey(Qt::Key_Left);
        break;
    case KeyAction::FirstPicture: keys = { DefaultKey(Qt::Key_Home) }; break;
    case KeyAction::LastPicture: keys = { DefaultKey(Qt::Key_End) }; break;
    case KeyAction::NextPage:
        keys = { DefaultKey(Qt::Key_Plus, Qt::KeypadModifier),
            DefaultKey(Qt::Key_Plus, Qt::ShiftModifier) };
        if (arrowsStep)
            keys << DefaultKey(Qt::Key_Down);
        break;
    case KeyAction::PreviousPage:
        keys = { DefaultKey(Qt::Key_Minus, Qt::KeypadModifier), DefaultKey(Qt::Key_Minus) };
        if (arrowsStep)
            keys << DefaultKey(Qt::Key_Up);
        break;
    case KeyAction::MoveMode: keys = { DefaultKey(Qt::Key_M) }; break;
    case KeyAction::CopyMode: keys = { DefaultKey(Qt::Key_C) }; break;
    case KeyAction::ToggleLock: keys = { DefaultKey(Qt::Key_L) }; break;
    case KeyAction::Delete: keys = { DefaultKey(Qt::Key_Delete) }; break;
    case KeyAction::Undo: keys = { DefaultKey(Qt::Key_Z, Qt::ControlModifier) }; break;
    case KeyAction::FitOrActualSize:
        keys = { DefaultKey(Qt::Key_Return), DefaultKey(Qt::Key_Enter, Qt::KeypadModifier) };
        break;
    case KeyAction::ZoomIn: keys = { DefaultKey(Qt::Key_Z) }; break;
    case KeyAction::ZoomOut: keys = { DefaultKey(Qt::Key_X) }; break;
    case KeyAction::FullScreen: keys = { DefaultKey(Qt::Key_F11) }; break;
    case KeyAction::Filmstrip: keys = { DefaultKey(Qt::Key_T) }; break;
    case KeyAction::Help: keys = { DefaultKey(Qt::Key_F1) }; break;
    default: break;
    }
    return keys;
}

QKeyCombination KeyActions::StandIn(int action)
{
    switch (action) {
    // The one default key of each that acts whatever the cursor key option says.
    case KeyAction::PreviousPicture: return Qt::Key_Backspace;
    case KeyAction::NextPage: return Qt::KeypadModifier | Qt::Key_Plus;
    case KeyAction::PreviousPage: return Qt::KeypadModifier | Qt::Key_Minus;
    default: {
        const QList<QKeySequence> keys = DefaultKeys(action, 0);
        return keys.isEmpty() ? QKeyCombination() : keys.first()[0];
    }
    }
}

std::optional<int> KeyActions::DefaultActionOf(
    QKeyCombination chord, VirtualKey key, int cursorKeyMode)
{
    // The same rules as KeyCommands: Shift alone makes the arrows slide.
    const int mask = key.Mask;
    const bool arrowsStep = (mask == kShiftAloneMask ? 0 : cursorKeyMode) == 1;
    if (key.Code >= vk::Digit0 && key.Code <= vk::Digit0 + 9)
        key.Code = vk::Numpad0 + key.Code - vk::Digit0;
    if (key.Code >= vk::Numpad0 && key.Code <= vk::Numpad0 + 9) {
        const int slot = key.Code - vk::Numpad0;
        if (mask == 0)
            return KeyAction::SendToSlot0 + slot;
        if (mask == kCtrlAloneMask)
            return KeyAction::OpenSlotFolder0 + slot;
        return std::nullopt;
    }
    switch (key.Code) {
    case vk::Space:
        if (mask == 0)
            return KeyAction::NextPicture;
        if (mask == kShiftAloneMask)
            return KeyAction::PreviousPicture;
        return std::nullopt;
    case vk::Backspace: return KeyAction::PreviousPicture;
    case vk::Right: return arrowsStep ? std::optional<int>(KeyAction::NextPicture) : std::nullopt;
    case vk::Left:
        return arrowsStep ? std::optional<int>(KeyAction::PreviousPicture) : std::nullopt;
    case vk::Down: return arrowsStep ? std::optional<int>(KeyAction::NextPage) : std::nullopt;
    case vk::Up: return arrowsStep ? std::optional<int>(KeyAction::PreviousPage) : std::nullopt;
    case vk::NumpadPlus: return KeyAction::NextPage;
    case vk::OemPlus:
        return mask == kShiftAloneMask ? std::optional<int>(KeyAction::NextPage) : std::nullopt;
    case vk::NumpadMinus:
    case vk::OemMinus: return KeyAction::PreviousPage;
    case vk::Home: return mask == 0 ? std::optional<int>(KeyAction::FirstPicture) : std::nullopt;
    case vk::End: return mask == 0 ? std::optional<int>(KeyAction::LastPicture) : std::nullopt;
    case vk::KeyM: return KeyAction::MoveMode;
    case vk::KeyC: return KeyAction::CopyMode;
    case vk::KeyL: return KeyAction::ToggleLock;
    case vk::Delete: return KeyAction::Delete;
    case vk::Enter: return KeyAction::FitOrActualSize;
    default: break;
    }
    // The window's own commands listen for their exact keys.
    for (const int action : { int(KeyAction::Undo), int(KeyAction::ZoomIn), int(KeyAction::ZoomOut),
             int(KeyAction::FullScreen), int(KeyAction::Filmstrip), int(KeyAction::Help) }) {
        if (DefaultKeys(action, cursorKeyMode).contains(QKeySequence(chord)))
            return action;
    }
    return std::nullopt;
}

bool KeyActions::IsBindable(QKeyCombination chord)
{
    switch (chord.key()) {
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;
    default: return chord.key() != 0;
    }
}

QString KeyActions::KeysText(const QList<QKeySequence>& keys)
{
    if (keys.isEmpty())
        //: The keys of an action that has none.
        return tr("（なし）");
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts << KeyText::Of(key[0]);
    return texts.join(QStringLiteral(", "));
}

QKeyCombination ChordOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    const Qt::KeyboardModifiers kept = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier
            | Qt::KeypadModifier);
    int key = qtKey;
    if (!(modifiers & Qt::KeypadModifier)) {
        // The digit row and the minus key by the key pressed, as the key map reads them.
        const VirtualKey translated = TranslateKey(qtKey, modifiers, nativeScanCode);
        if (translated.Code >= vk::Digit0 && translated.Code <= vk::Digit0 + 9)
            key = Qt::Key_0 + translated.Code - vk::Digit0;
        else if (translated.Code == vk::OemMinus)
            key = Qt::Key_Minus;
    }
    return QKeyCombination(kept, Qt::Key(key));
}

} // namespace vorn
