#include "UndoCommand.h"

#include "ImageFileOperations.h"
#include "UndoHistory.h"
#include "browse/Browser.h"
#include "browse/FolderListing.h"
#include "core/MainWindowView.h"
#include "core/PageTable.h"
#include "core/ProgramContext.h"
#include "core/SlotTable.h"
#include "core/UserPrompts.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace vorn {

UndoCommand::UndoCommand(ProgramContext& context, UndoHistory& undo, Browser& browser,
    FileOperations& files, MainWindowView& window, FileWork* work)
    : context_(context)
    , undo_(undo)
    , browser_(browser)
    , files_(files)
    , work_(work != nullptr ? *work : here_)
    , window_(window)
{
}

bool UndoCommand::CanUndo() const
{
    return !undo_.IsEmpty();
}

QString UndoCommand::MenuText() const
{
    if (!CanUndo())
        //: Edit menu item (Ctrl+Z) with nothing to undo; U is its access key.
        return tr("元に戻す(&U)");
    // An ampersand in a file name would become an access key.
    QString what = undo_.Newest().Describe();
    what.replace(u'&', QStringLiteral("&&"));
    //: Edit menu item (Ctrl+Z); %1 says what it takes back, as "a.jpg の移動".
    return tr("元に戻す: %1(&U)").arg(what);
}

bool UndoCommand::UndoNewest()
{
    if (!CanUndo())
        return false;
    UndoEntry& entry = undo_.Newest();
    const QString name = QFileInfo(entry.from).fileName();
    if (!Undo(entry))
        return false;
    undo_.DropNewest();
    window_.UpdateStatus();
    //: The last action line: the operation on picture %1 was taken back.
    window_.ShowLastAction(tr("元に戻しました: %1").arg(name));
    return true;
}

bool UndoCommand::Refuse(const QString& path, const QString& reason)
{
    // One question says what stands in the way and offers to let the entry go, which
    // reaches the operations behind it; Cancel (the default) keeps it for another try.
    //: %1 is the file's path, %2 the reason. OK drops the operation from the undo history.
    if (context_.Prompts.AskOkCancel(
            tr("元に戻せませんでした。\n%1\n%2\n\nこの操作を元に戻す一覧から外しますか？")
                .arg(path, reason))) {
        undo_.DropNewest();
        window_.ShowLastAction(QString());
    }
    return false;
}

void UndoCommand::ComeBack(const QString& path)
{
    ImageList& list = context_.State.Images;
    const QFileInfo info(path);
    if (WithTrailingSlash(info.absolutePath()) != list.SourceFolder
        || !IsImageFile(info.fileName(), context_.Formats))
        return;
    InsertEntry(list, info.fileName());
    browser_.LoadImage(list.ImagePath(list.CurrentIndex));
}

bool UndoCommand::IsSlotFolder(const QString& folder) const
{
    // Compared as text, asking the disk nothing: a copy's path was built from its slot's
    // folder, and a slot on a drive that no longer answers must not hold up the undo.
    const QString wanted = QDir::cleanPath(folder);
    for (int page = 0; page < context_.Pages.PageCount; ++page) {
        for (const DestinationSlot& slot : context_.Slots.Page(page)) {
            if (!slot.FolderPath.isEmpty() && QDir::cleanPath(slot.FolderPath) == wanted)
                return true;
        }
    }
    return false;
}

// A picture taken back out of the folder on show leaves the list; when it was the
// one on show, the picture after it is shown.
void UndoCommand::GoAway(const QString& path)
{
    ImageList& list = context_.State.Images;
    const QFileInfo info(path);
    if (WithTrailingSlash(info.absolutePath()) != list.SourceFolder)
        return;
    const bool wasCurrent = list.CurrentIndex >= 1 && list.CurrentIndex <= list.ImageCount()
        && list.ImageName(list.CurrentIndex) == info.fileName();
    if (!RemoveEntry(list, info.fileName()) || !wasCurrent)
        return;
    browser_.LoadImage(list.ImageCount() == 0 ? QString() : list.ImagePath(list.CurrentIndex));
}

bool UndoCommand::Undo(UndoEntry& entry)
{
    MainWindowState& state = context_.State;
    switch (entry.kind) {
    case UndoEntry::Kind::Move:
        if (!IsFolder(QFileInfo(entry.from).absolutePath()))
            return Refuse(entry.from, tr("元のフォルダが見つかりません。"));
        // Only the picture that was moved goes back: another file that has taken its
        // name meanwhile is not the user's to move.
        if (StampFile(entry.to) != entry.written)
            return Refuse(
                entry.to, tr("移動したファイルがその後変わっているため、戻しませんでした。"));
        if (const FileOpResult back = work_.Run(ShownFileName(QFileInfo(entry.to).fileName()),
                [&](CopyProgress& progress) {
                    return files_.MoveFile(entry.to, entry.from, std::nullopt, &progress);
                });
            !back) {
            // Called off by the user: nothing moved, and the undo stays on offer.
            if (back.error == FileOpError::Cancelled)
                return false;
            return Refuse(entry.to, DescribeFileOpError(back));
        }
        break;
    case UndoEntry::Kind::Copy:
        if (StampFile(entry.to) != entry.written)
            return Refuse(
                entry.to, tr("コピーしたファイルがその後変わっているため、消しませんでした。"));
        // A copy in a folder no slot names (the journal may have been written by
        // someone else) goes to the trash, where the user can still find it.
        if (const FileOpResult removed = IsSlotFolder(QFileInfo(entry.to).absolutePath())
                ? files_.RemoveFile(entry.to)
                : files_.TrashFile(entry.to);
            !removed)
            return Refuse(entry.to, DescribeFileOpError(removed));
        state.JustCopied = false;
        break;
    case UndoEntry::Kind::Trash:
        if (const FileOpResult back = files_.RestoreFromTrash(entry.from, entry.trashed); !back)
            return Refuse(entry.from, DescribeFileOpError(back));
        break;
    }
    // The half that went first is done; should the file that was overwritten not come
    // back, what is left is that file's way back from the trash.
    if (!entry.overwritten.isEmpty()) {
        if (const FileOpResult back
            = files_.RestoreFromTrash(entry.overwritten, entry.overwrittenTrashed);
            !back) {
            ComeBack(entry.from);
            UndoEntry rest;
            rest.kind = UndoEntry::Kind::Trash;
            rest.from = entry.overwritten;
            rest.when = entry.when;
            rest.trashed = entry.overwrittenTrashed;
            undo_.ReplaceNewest(rest);
            return Refuse(rest.from, DescribeFileOpError(back));
        }
    }
    if (entry.page >= 0 && context_.Pages.IsPage(entry.page)) {
        DestinationSlot& slot = context_.Slots.Slot(entry.page, entry.slot);
        if (slot.NextNum == entry.number + 1)
            slot.NextNum = entry.number;
    }
    if (entry.kind != UndoEntry::Kind::Trash)
        GoAway(entry.to);
    if (entry.kind != UndoEntry::Kind::Copy)
        ComeBack(entry.from);
    return true;
}

} // namespace vorn
