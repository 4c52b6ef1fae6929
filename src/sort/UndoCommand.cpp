#include "UndoCommand.h"

#include "BegunShots.h"
#include "ImageFileOperations.h"
#include "UndoHistory.h"
#include "browse/Browser.h"
#include "browse/FolderListing.h"
#include "core/MainWindowView.h"
#include "core/OptionSettings.h"
#include "core/PageTable.h"
#include "core/ProgramContext.h"
#include "core/SlotTable.h"
#include "core/UserPrompts.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace vorn {

namespace {

// The plan of a shot's undo, for the record that lasts while it is under way.
BegunShot UndoPlanOf(const UndoEntry& entry, bool copiedToSlot)
{
    BegunShot plan;
    plan.when = QDateTime::currentDateTime();
    plan.undoing = entry.id;
    switch (entry.kind) {
    case UndoEntry::Kind::Move: plan.kind = BegunKind::UndoMove; break;
    case UndoEntry::Kind::Copy:
        plan.kind = copiedToSlot ? BegunKind::UndoCopy : BegunKind::UndoCopyToTrash;
        break;
    case UndoEntry::Kind::Trash: plan.kind = BegunKind::UndoTrash; break;
    }
    for (const UndoFile& file : entry.Files()) {
        BegunFile planned;
        if (entry.kind == UndoEntry::Kind::Trash) {
            planned.source = file.trashed.file;
            planned.target = file.from;
            planned.stamp = file.trashed.stamp;
            planned.trashed = file.trashed;
        } else {
            planned.source = file.to;
            planned.target = entry.kind == UndoEntry::Kind::Move ? file.from : QString();
            planned.stamp = file.written;
            planned.overwritten = file.overwritten;
            planned.trashed = file.overwrittenTrashed;
        }
        plan.files << planned;
    }
    return plan;
}

} // namespace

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
    // A copy: the history's own entry goes once it is taken back.
    const UndoEntry entry = undo_.Newest();
    const QString name = QFileInfo(entry.from).fileName();
    if (!Undo(entry))
        return false;
    window_.UpdateStatus();
    //: The last action line: the operation on picture %1 was taken back.
    window_.ShowLastAction(tr("元に戻しました: %1").arg(name));
    return true;
}

void UndoCommand::Journal(const UndoJournal& journal, qint64 id, const Change& change)
{
    if (change.undone)
        journal.Undone(id);
    for (const UndoEntry& rest : change.left)
        journal.Add(rest);
}

void UndoCommand::Apply(const Change& change)
{
    if (change.undone)
        undo_.ForgetNewest();
    for (const UndoEntry& rest : change.left)
        undo_.Keep(rest);
}

void UndoCommand::LetGoNewest()
{
    const qint64 id = undo_.Newest().id;
    const UndoJournal& journal = undo_.Journal();
    work_.Run(ShownFileName(QFileInfo(undo_.Newest().from).fileName()), [&](CopyProgress&) {
        journal.Undone(id);
        return FileOpResult::Success();
    });
    undo_.ForgetNewest();
}

bool UndoCommand::Refuse(const QString& path, const QString& reason)
{
    // One question says what stands in the way and offers to let the entry go, which
    // reaches the operations behind it; Cancel (the default) keeps it for another try.
    //: %1 is the file's path, %2 the reason. OK drops the operation from the undo history.
    if (context_.Prompts.AskOkCancel(
            tr("元に戻せませんでした。\n%1\n%2\n\nこの操作を元に戻す一覧から外しますか？")
                .arg(path, reason))) {
        LetGoNewest();
        window_.ShowLastAction(QString());
    }
    return false;
}

void UndoCommand::ComeBack(const QString& path, const QStringList& companions)
{
    ImageList& list = context_.State.Images;
    const QFileInfo info(path);
    if (WithTrailingSlash(info.absolutePath()) != list.SourceFolder)
        return;
    const bool together = ShotFilesOption(context_.Options) == ShotFiles::Together;
    if (!IsImageFile(info.fileName(), context_.Formats)) {
        // The rest of a shot whose picture came back before: it joins its shot again.
        if (together)
            browser_.ListAgain();
        return;
    }
    QStringList names;
    for (const QString& companion : companions)
        names << QFileInfo(companion).fileName();
    // Listed apart meanwhile, the shot comes back as its pictures, each an entry.
    if (!together) {
        for (const QString& name : names) {
            if (IsImageFile(name, context_.Formats))
                InsertEntry(list, name);
        }
        names.clear();
    }
    InsertEntry(list, info.fileName(), names);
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

bool UndoCommand::UndoShot(const UndoEntry& entry)
{
    const QList<UndoFile> files = entry.Files();
    switch (entry.kind) {
    case UndoEntry::Kind::Move:
        if (!IsFolder(QFileInfo(entry.from).absolutePath()))
            return Refuse(entry.from, tr("元のフォルダが見つかりません。"));
        for (const UndoFile& file : files) {
            if (StampFile(file.to) != file.written)
                return Refuse(
                    file.to, tr("移動したファイルがその後変わっているため、戻しませんでした。"));
        }
        break;
    case UndoEntry::Kind::Copy:
        for (const UndoFile& file : files) {
            if (StampFile(file.to) != file.written)
                return Refuse(
                    file.to, tr("コピーしたファイルがその後変わっているため、消しませんでした。"));
        }
        break;
    case UndoEntry::Kind::Trash: break;
    }

    const bool copiedToSlot
        = entry.kind == UndoEntry::Kind::Copy && IsSlotFolder(QFileInfo(entry.to).absolutePath());
    const UndoJournal& journal = undo_.Journal();
    const qint64 trashedId = undo_.TakeId();
    const qint64 notBackId = undo_.TakeId();
    QList<UndoFile> notBack; // from the first file whose way back failed
    QList<UndoFile> stillTrashed; // files that were in the way and did not come back
    QString failedPath;
    FileOpResult failure;
    QStringList cameBack;
    Change change;
    // The files come back on the worker, which journals what came back right after them.
    const UndoFile& first = files.first();
    work_.Run(
        ShownFileName(
            QFileInfo(entry.kind == UndoEntry::Kind::Trash ? first.from : first.to).fileName()),
        [&](CopyProgress& progress) {
            // From here files go, until the journal says how far the undo got.
            if (const BegunShot plan = UndoPlanOf(entry, copiedToSlot);
                records_ != nullptr && BegunShots::IsPlausible(plan))
                record_ = records_->Begin(plan);
            for (const UndoFile& file : files) {
                if (!notBack.isEmpty()) {
                    notBack << file;
                    continue;
                }
                if (records_ != nullptr && !record_.isEmpty())
                    records_->Reached(int(cameBack.size()));
                const FileOpResult back = BringBack(entry.kind, file, copiedToSlot, progress);
                if (!back) {
                    notBack << file;
                    failedPath = entry.kind == UndoEntry::Kind::Trash ? file.from : file.to;
                    failure = back;
                    continue;
                }
                cameBack << file.from;
                if (!file.overwritten.isEmpty()) {
                    if (const FileOpResult restored
                        = files_.RestoreFromTrash(file.overwritten, file.overwrittenTrashed);
                        !restored) {
                        UndoFile left;
                        left.from = file.overwritten;
                        left.trashed = file.overwrittenTrashed;
                        stillTrashed << left;
                        if (failedPath.isEmpty()) {
                            failedPath = file.overwritten;
                            failure = restored;
                        }
                    }
                }
            }
            if (records_ != nullptr && !record_.isEmpty())
                records_->Reached(BegunShots::kSent);
            // What did not come back stays on offer: the files not yet back, newest, so
            // that the next undo tries them again, and behind them the files that were
            // in the way. Nothing back leaves the operation on offer as it is.
            change.undone = notBack.size() < files.size();
            auto keep = [&](qint64 id, UndoEntry::Kind kind, QList<UndoFile> left) {
                if (!change.undone || left.isEmpty())
                    return;
                UndoEntry rest;
                rest.id = id;
                rest.kind = kind;
                rest.when = entry.when;
                rest.SetFile(left.takeFirst());
                rest.companions = left;
                change.left << rest;
            };
            keep(trashedId, UndoEntry::Kind::Trash, stillTrashed);
            keep(notBackId, entry.kind, notBack);
            Journal(journal, entry.id, change);
            // Journalled: the record of the undo's plan has done its work.
            EndRecord();
            return failure;
        });

    Apply(change);
    if (change.undone) {
        if (entry.page >= 0 && context_.Pages.IsPage(entry.page)) {
            DestinationSlot& slot = context_.Slots.Slot(entry.page, entry.slot);
            if (slot.NextNum == entry.number + 1)
                slot.NextNum = entry.number;
        }
        if (entry.kind == UndoEntry::Kind::Copy)
            context_.State.JustCopied = false;
        if (entry.kind != UndoEntry::Kind::Trash)
            GoAway(entry.to);
        if (entry.kind != UndoEntry::Kind::Copy)
            ComeBack(entry.from, cameBack.mid(1));
    }
    if (failedPath.isEmpty())
        return true;
    if (change.undone)
        window_.UpdateStatus();
    if (failure.error == FileOpError::Cancelled)
        return false;
    return Refuse(failedPath, DescribeFileOpError(failure));
}

bool UndoCommand::Undo(const UndoEntry& entry)
{
    if (!entry.companions.isEmpty())
        return UndoShot(entry);
    MainWindowState& state = context_.State;
    bool copiedToSlot = false;
    switch (entry.kind) {
    case UndoEntry::Kind::Move:
        if (!IsFolder(QFileInfo(entry.from).absolutePath()))
            return Refuse(entry.from, tr("元のフォルダが見つかりません。"));
        // Only the picture that was moved goes back: another file that has taken its
        // name meanwhile is not the user's to move.
        if (StampFile(entry.to) != entry.written)
            return Refuse(
                entry.to, tr("移動したファイルがその後変わっているため、戻しませんでした。"));
        break;
    case UndoEntry::Kind::Copy:
        if (StampFile(entry.to) != entry.written)
            return Refuse(
                entry.to, tr("コピーしたファイルがその後変わっているため、消しませんでした。"));
        // A copy in a folder no slot names (the journal may have been written by
        // someone else) goes to the trash, where the user can still find it.
        copiedToSlot = IsSlotFolder(QFileInfo(entry.to).absolutePath());
        break;
    case UndoEntry::Kind::Trash: break;
    }

    // The file comes back on the worker, which journals that right after it.
    const UndoJournal& journal = undo_.Journal();
    const qint64 restId = undo_.TakeId();
    const QString& path = entry.kind == UndoEntry::Kind::Trash ? entry.from : entry.to;
    FileOpResult overwrittenBack;
    Change change;
    const FileOpResult back = work_.Run(
        ShownFileName(QFileInfo(path).fileName()), [&](CopyProgress& progress) {
            const FileOpResult result = BringBack(entry.kind, entry.File(), copiedToSlot, progress);
            if (!result)
                return result;
            change.undone = true;
            // The half that went first is done; should the file that was overwritten
            // not come back, what is left is that file's way back from the trash.
            if (!entry.overwritten.isEmpty()) {
                overwrittenBack
                    = files_.RestoreFromTrash(entry.overwritten, entry.overwrittenTrashed);
                if (!overwrittenBack) {
                    UndoEntry rest;
                    rest.id = restId;
                    rest.kind = UndoEntry::Kind::Trash;
                    rest.from = entry.overwritten;
                    rest.when = entry.when;
                    rest.trashed = entry.overwrittenTrashed;
                    change.left << rest;
                }
            }
            Journal(journal, entry.id, change);
            return result;
        });
    if (!back) {
        // Called off by the user: nothing moved, and the undo stays on offer.
        if (back.error == FileOpError::Cancelled)
            return false;
        return Refuse(path, DescribeFileOpError(back));
    }
    Apply(change);
    if (entry.kind == UndoEntry::Kind::Copy)
        state.JustCopied = false;
    if (!change.left.isEmpty()) {
        ComeBack(entry.from);
        return Refuse(entry.overwritten, DescribeFileOpError(overwrittenBack));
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

FileOpResult UndoCommand::BringBack(
    UndoEntry::Kind kind, const UndoFile& file, bool copiedToSlot, CopyProgress& progress)
{
    switch (kind) {
    case UndoEntry::Kind::Move: return files_.MoveFile(file.to, file.from, std::nullopt, &progress);
    case UndoEntry::Kind::Copy:
        // A copy in a folder no slot names goes to the trash, where the user can still
        // find it.
        return copiedToSlot ? files_.RemoveFile(file.to) : files_.TrashFile(file.to);
    case UndoEntry::Kind::Trash: return files_.RestoreFromTrash(file.from, file.trashed);
    }
    return FileOpResult { FileOpError::Other, {} };
}

void UndoCommand::EndRecord()
{
    if (records_ != nullptr)
        records_->End(std::exchange(record_, QString()));
}

} // namespace vorn
