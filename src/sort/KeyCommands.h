#pragma once

#include <QCoreApplication>

namespace vorn {

class Browser;
class ImageFileOperations;
class ImageTransfer;
class MainWindowView;
class Navigation;
struct ProgramContext;
class UndoHistory;

// The key map, the four command buttons and clicks on slot rows. Navigation acts when
// a key goes down, so holding it repeats; transfer, delete, the lock, the display mode
// and opening a slot's folder act when the key comes up, once per press. Keys are
// Windows virtual-key codes with a modifier mask (1 Shift, 2 Ctrl, 4 Alt).
class KeyCommands {
    Q_DECLARE_TR_FUNCTIONS(vorn::KeyCommands)

public:
    enum Command {
        NextImage = 100,
        PreviousImage = 101,
        NextPage = 102,
        PreviousPage = 103,
        SlidePicture = 104,
        TransferToSlot = 105,
        OpenSlotFolder = 106,
        FirstImage = 107,
        LastImage = 108,
    };

    KeyCommands(ProgramContext& context, UndoHistory& undo, Browser& browser,
        Navigation& navigation, ImageTransfer& transfer, ImageFileOperations& files,
        MainWindowView& window);

    // True when the key with these modifiers gives the command under the current cursor
    // key mode (Shift alone counts as mode 0: Shift with an arrow slides the picture).
    bool IsCommandKey(int command, int key, int mask) const;

    // Whether the key only changes what is looked at (a step, the first or last
    // picture, the page, sliding, fit or actual size, a zoom), not what is on disk: such
    // keys may act while a file is being copied.
    static bool IsLookingKey(int key, int mask);

    // `repeat` marks a press the keyboard repeats while the key is held: it acts again
    // but keeps the modifiers the key first went down with.
    void Picture1_KeyDown(int key, int mask, bool repeat = false);
    // Acts on the modifiers recorded when the key went down; `mask` is the one held now.
    void Picture1_KeyUp(int key, int mask);

    void comLock_Click();
    void comChangeTrans_Click();
    void comDelete_Click();
    void comResize_Click();

    // A click on the row of `slot`, after the press recorded MouseButton, MouseShift
    // and FolderHit: left transfers, right opens the folder editor, middle or Ctrl+left
    // opens the slot's folder as the source folder.
    void FolderList_Click(int slot);

private:
    // Returns false when the command stopped before deleting anything.
    bool DeleteCurrentImage();
    void OpenSlotFolderAsSource(int slot);
    void StepPage(int direction);

    ProgramContext& context_;
    UndoHistory& undo_;
    Browser& browser_;
    Navigation& navigation_;
    ImageTransfer& transfer_;
    ImageFileOperations& files_;
    MainWindowView& window_;
};

} // namespace vorn
