#include "KeyCommands.h"

#include "ImageFileOperations.h"
#include "ImageTransfer.h"
#include "KeyTranslation.h"
#include "UndoHistory.h"
#include "browse/Browser.h"
#include "browse/Navigation.h"
#include "browse/ShotGrouping.h"
#include "core/CopyMark.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"

namespace vorn {

namespace {

constexpr int kMaskShift = 1;
constexpr int kMaskCtrl = 2;
constexpr int kMaskAlt = 4;

bool IsArrow(int key)
{
    return key >= vk::Left && key <= vk::Down;
}

// The slot of a digit key of the main block or the keypad, or -1.
int DigitSlot(int key)
{
    if (key >= vk::Digit0 && key <= vk::Digit0 + 9)
        return key - vk::Digit0;
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9)
        return key - vk::Numpad0;
    return -1;
}

int ScrollIndex(int key)
{
    return key - vk::Left; // 37 to 41 in ScrollKeyDown
}

constexpr int kShiftScrollIndex = 4;

} // namespace

KeyCommands::KeyCommands(ProgramContext& context, UndoHistory& undo, Browser& browser,
    Navigation& navigation, ImageTransfer& transfer, ImageFileOperations& files,
    MainWindowView& window)
    : context_(context)
    , undo_(undo)
    , browser_(browser)
    , navigation_(navigation)
    , transfer_(transfer)
    , files_(files)
    , window_(window)
{
}

bool KeyCommands::IsCommandKey(int command, int key, int mask) const
{
    const int mode = mask == kMaskShift ? 0 : context_.Options.CursorKeyMode;
    const bool listed = context_.State.Images.ImageCount() > 0;
    switch (command) {
    case NextImage:
        return listed && ((key == vk::Space && mask == 0) || (key == vk::Right && mode == 1));
    case PreviousImage:
        return listed
            && (key == vk::Backspace || (key == vk::Space && mask == kMaskShift)
                || (key == vk::Left && mode == 1));
    case NextPage:
        return key == vk::NumpadPlus || (key == vk::OemPlus && mask == kMaskShift)
            || (key == vk::Down && mode == 1);
    case PreviousPage:
        return key == vk::NumpadMinus || key == vk::OemMinus || (key == vk::Up && mode == 1);
    case SlidePicture: return IsArrow(key) && mode == 0;
    case FirstImage: return listed && key == vk::Home && mask == 0;
    case LastImage: return listed && key == vk::End && mask == 0;
    case TransferToSlot: return DigitSlot(key) >= 0 && mask == 0;
    case OpenSlotFolder: return DigitSlot(key) >= 0 && mask == kMaskCtrl;
    default: return false;
    }
}

bool KeyCommands::IsLookingKey(int key, int mask)
{
    if ((mask & (kMaskCtrl | kMaskAlt)) != 0)
        return false;
    switch (key) {
    case vk::Space:
    case vk::Backspace:
    case vk::Home:
    case vk::End:
    case vk::Enter:
    case vk::Shift:
    case vk::NumpadPlus:
    case vk::NumpadMinus:
    case vk::OemPlus:
    case vk::OemMinus:
    case vk::KeyZ:
    case vk::KeyX: return true;
    default: return IsArrow(key);
    }
}

void KeyCommands::StepPage(int direction)
{
    ClearCopyMark(context_, window_);
    PageTable& pages = context_.Pages;
    const int last = pages.PageCount - 1;
    if (direction > 0) {
        pages.CurrentPage = pages.CurrentPage >= last ? 0 : pages.CurrentPage + 1;
        // Selecting two pages ahead first brings the following pages into view.
        if (pages.CurrentPage < pages.PageCount - 2)
            window_.SelectPageRow(pages.CurrentPage + 2);
    } else {
        pages.CurrentPage = pages.CurrentPage <= 0 ? last : pages.CurrentPage - 1;
        if (pages.CurrentPage > 2)
            window_.SelectPageRow(pages.CurrentPage - 3);
    }
    window_.ShowCurrentPage();
}

void KeyCommands::Picture1_KeyDown(int key, int mask, bool repeat)
{
    MainWindowState& state = context_.State;
    if (key < 0 || key >= int(state.KeyHeld.size()))
        return;
    std::optional<int>& held = state.KeyHeld[std::size_t(key)];
    if (!repeat || !held)
        held = mask;
    if (key == vk::Shift) {
        state.ScrollKeyDown[kShiftScrollIndex] = true;
    } else if (key == vk::KeyM) {
        state.JustCopied = false;
        state.TransferMode = 0;
        window_.UpdateStatus();
    } else if (key == vk::KeyC) {
        state.TransferMode = 1;
        window_.UpdateStatus();
    } else if (IsCommandKey(NextImage, key, mask)) {
        navigation_.ShowNextImage();
    } else if (IsCommandKey(PreviousImage, key, mask)) {
        navigation_.ShowPreviousImage();
    } else if (IsCommandKey(FirstImage, key, mask)) {
        navigation_.ShowFirstImage();
    } else if (IsCommandKey(LastImage, key, mask)) {
        navigation_.ShowLastImage();
    } else if (IsCommandKey(NextPage, key, mask)) {
        StepPage(+1);
    } else if (IsCommandKey(PreviousPage, key, mask)) {
        StepPage(-1);
    } else if (IsCommandKey(SlidePicture, key, mask)) {
        state.ScrollKeyDown[std::size_t(ScrollIndex(key))] = true;
        navigation_.ScrollByKeys();
    } else if ((key == vk::KeyZ || key == vk::KeyX) && mask == 0) {
        navigation_.ZoomByKey(key == vk::KeyZ ? +1 : -1, window_.PointerOnView());
    }
}

void KeyCommands::Picture1_KeyUp(int key, int /*mask*/)
{
    MainWindowState& state = context_.State;
    if (key == vk::Shift)
        state.ScrollKeyDown[kShiftScrollIndex] = false;
    if (key < 0 || key >= int(state.KeyHeld.size()) || !state.KeyHeld[std::size_t(key)])
        return;
    // The chord is what was held when the key went down, whichever key is let go first.
    const int mask = *state.KeyHeld[std::size_t(key)];
    // A release that the lock, the delete question or a refused delete stops leaves
    // the key marked until its next press.
    bool handled = true;
    if (key == vk::Delete) {
        handled = DeleteCurrentImage();
    } else if (IsCommandKey(TransferToSlot, key, mask)) {
        if (state.TransferLock)
            handled = false;
        else
            transfer_.TransferCurrentImage(DigitSlot(key));
    } else if (IsCommandKey(OpenSlotFolder, key, mask)) {
        OpenSlotFolderAsSource(DigitSlot(key));
    } else if (key == vk::KeyL) {
        state.TransferLock = !state.TransferLock;
        window_.UpdateStatus();
    } else if (key == vk::KeyT && mask == 0) {
        context_.Options.ShowFilmstrip = context_.Options.ShowFilmstrip == 1 ? 0 : 1;
        window_.ShowFilmstrip(context_.Options.ShowFilmstrip == 1);
    } else if (IsArrow(key)) {
        state.ScrollKeyDown[std::size_t(ScrollIndex(key))] = false;
    } else if (key == vk::Enter) {
        navigation_.SwitchDisplayMode();
    }
    if (handled)
        state.KeyHeld[std::size_t(key)].reset();
}

bool KeyCommands::DeleteCurrentImage()
{
    MainWindowState& state = context_.State;
    ImageList& list = state.Images;
    if (state.TransferLock || list.ImageCount() == 0 || list.CurrentIndex < 1)
        return false;
    const QString path = list.ImagePath(list.CurrentIndex);
    const QString folder = list.SourceFolder;
    // The other files of its shot go with it; one another program took away meanwhile,
    // or put a link in the place of, is no longer part of it.
    QStringList companions;
    for (const QString& companion : list.CompanionNames(list.CurrentIndex)) {
        if (IdentifyFile(folder + companion))
            companions << companion;
    }
    if (context_.Options.DelCaution == 1) {
        const QString name = list.ImageName(list.CurrentIndex);
        const QString question = companions.isEmpty()
            ? tr("%1を削除しますか？").arg(path)
            //: %1 is the picture's path, %2 what else its shot holds: "+CR2 +xmp".
            : tr("%1を削除しますか？\n同じ撮影のファイル（%2）も削除します。")
                  .arg(path, CompanionSummary(name, companions));
        if (!context_.Prompts.AskOkCancel(question))
            return false;
    }
    const QDateTime when = QDateTime::currentDateTime();
    const QString name = list.ImageName(list.CurrentIndex);
    QStringList paths { path };
    for (const QString& companion : companions)
        paths << folder + companion;
    // Journalled on the file worker as soon as it is done, before any warning about it
    // is shown, and kept in the history here once the delete has returned. Only what
    // went to the trash can come back.
    const bool toTrash = context_.Options.DelTrash == 0;
    const UndoJournal& journal = undo_.Journal();
    const qint64 id = undo_.TakeId();
    std::optional<UndoEntry> journalled;
    const auto journalling = [&](const QList<FileOpResult>& done) {
        if (!toTrash)
            return;
        QList<UndoFile> files;
        for (qsizetype i = 0; i < done.size(); ++i) {
            if (!done[i])
                continue;
            UndoFile file;
            file.from = paths[i];
            file.trashed = done[i].trashed.value_or(TrashedItem {});
            files << file;
        }
        if (files.isEmpty())
            return;
        UndoEntry entry;
        entry.id = id;
        entry.kind = UndoEntry::Kind::Trash;
        entry.SetFile(files.takeFirst());
        entry.companions = files;
        entry.when = when;
        journal.Add(entry);
        journalled = entry;
    };
    const bool deleted = files_.DeleteShot(paths, journalling);
    if (journalled)
        undo_.Keep(*journalled);
    if (!deleted)
        return false;
    if (toTrash) {
        //: The last action line: picture %1 went to the trash.
        window_.ShowLastAction(tr("%1 をごみ箱へ").arg(name));
    } else {
        //: The last action line: picture %1 was deleted for good.
        window_.ShowLastAction(tr("%1 を削除").arg(name));
    }
    // The user may have stepped on while it went.
    browser_.TakeOutImage(folder, name);
    state.JustCopied = false;
    window_.UpdateStatus();
    return true;
}

void KeyCommands::OpenSlotFolderAsSource(int slot)
{
    const QString folder = context_.Slots.Slot(context_.Pages.CurrentPage, slot).FolderPath;
    // An unregistered slot has no folder to open (its empty path would be the root).
    if (folder.isEmpty())
        return;
    browser_.OpenSourceFolder(folder);
    window_.UpdateStatus();
}

void KeyCommands::comLock_Click()
{
    context_.State.TransferLock = !context_.State.TransferLock;
    window_.UpdateStatus();
    window_.FocusPageList();
}

void KeyCommands::comChangeTrans_Click()
{
    MainWindowState& state = context_.State;
    if (state.TransferMode != 0) {
        state.JustCopied = false;
        state.TransferMode = 0;
    } else {
        state.TransferMode = 1;
    }
    window_.UpdateStatus();
    window_.FocusPageList();
}

void KeyCommands::comDelete_Click()
{
    context_.State.KeyHeld[vk::Delete] = 0;
    Picture1_KeyUp(vk::Delete, 0);
    window_.FocusPageList();
}

void KeyCommands::comResize_Click()
{
    context_.State.KeyHeld[vk::Enter] = 0;
    Picture1_KeyUp(vk::Enter, 0);
    window_.FocusPageList();
}

void KeyCommands::FolderList_Click(int slot)
{
    const MainWindowState& state = context_.State;
    if (slot < 0 || slot >= SlotsPerPage)
        return;
    constexpr int kRight = 2;
    constexpr int kMiddle = 4;
    if (state.MouseButton == kMiddle) {
        OpenSlotFolderAsSource(slot);
    } else if (state.MouseButton == kRight) {
        if (window_.OpenFolderEditor(slot))
            window_.RefreshFolderList();
    } else if (state.FolderHit) {
        if (state.MouseShift == kMaskCtrl)
            OpenSlotFolderAsSource(slot);
        else if (!state.TransferLock)
            transfer_.TransferCurrentImage(slot);
    }
}

} // namespace vorn
