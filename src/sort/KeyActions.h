#pragma once

#include "KeyTranslation.h"

#include <QCoreApplication>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <optional>

namespace vorn {

// Every action a key can be given, one table: its name in the keys file, what it does
// in the user's words, its default keys and the key that stands in for it.
struct KeyAction {
    enum Id {
        NextPicture,
        PreviousPicture,
        FirstPicture,
        LastPicture,
        NextPage,
        PreviousPage,
        SendToSlot0,
        OpenSlotFolder0 = SendToSlot0 + 10,
        MoveMode = OpenSlotFolder0 + 10,
        CopyMode,
        ToggleLock,
        Delete,
        Undo,
        FitOrActualSize,
        ZoomIn,
        ZoomOut,
        FullScreen,
        Filmstrip,
        Help,
        Count,
    };
};

class KeyActions {
    Q_DECLARE_TR_FUNCTIONS(vorn::KeyActions)

public:
    // The name the keys file uses: "NextPicture", "SendToSlot3".
    static QString Name(int action);
    // The action of a name, in any letter case.
    static std::optional<int> Named(QStringView name);
    // What the action does, in the interface's language.
    static QString Description(int action);

    // The keys that do the action when the user has not chosen others. The arrows do
    // what the cursor key option says: they step and change the page only in mode 1.
    static QList<QKeySequence> DefaultKeys(int action, int cursorKeyMode);

    // The key the action's own handling listens for; a key the user gave the action is
    // handed on as this one, so that it acts on press or release, held or repeated, as
    // the default key does.
    static QKeyCombination StandIn(int action);

    // The action a key does by default, by the key map's own rules (Backspace with any
    // modifiers, Shift with an arrow that slides), or nothing.
    static std::optional<int> DefaultActionOf(
        QKeyCombination chord, VirtualKey key, int cursorKeyMode);

    // Whether the file may give the key to an action: a key on its own, not a modifier,
    // and not Tab, which moves the focus.
    static bool IsBindable(QKeyCombination chord);

    // Keys as the interface shows them, "Space, Right"; "（なし）" for none. They are
    // named as the keys file names them, in every language, so that what the user reads
    // is what the file takes.
    static QString KeysText(const QList<QKeySequence>& keys);
};

// The chord a key event stands for, as a binding names it: a digit of the main block by
// its key, not by the character Shift makes of it on the layout (Shift+1, not "!").
QKeyCombination ChordOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

} // namespace vorn
