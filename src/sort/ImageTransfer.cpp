#include "ImageTransfer.h"

#include "DuplicateNameDialog.h"
#include "ImageFileOperations.h"
#include "SequenceNumbers.h"
#include "UndoHistory.h"
#include "browse/Browser.h"
#include "browse/ShotGrouping.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "pages/FolderRegistration.h"
#include "pages/ShownName.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <algorithm>

namespace vorn {

namespace {

// Translated where it is shown: this is set before any translation is installed.
const char* const kNoMoreNumbers
    = QT_TRANSLATE_NOOP("vorn::ImageTransfer", "これ以上は振り分けられません");

// A slot as its row in the folder list reads: "3. 猫".
QString SlotLabel(int slot, const QString& name)
{
    return (SlotNumberText(slot) + ShownName(name)).trimmed();
}

} // namespace

ImageTransfer::ImageTransfer(ProgramContext& context, UndoHistory& undo, Browser& browser,
    ImageFileOperations& files, DuplicateNameDialog& dialog, MainWindowView& window)
    : context_(context)
    , undo_(undo)
    , browser_(browser)
    , files_(files)
    , dialog_(dialog)
    , window_(window)
{
}

void ImageTransfer::TransferCurrentImage(int slot)
{
    MainWindowState& state = context_.State;
    ImageList& list = state.Images;
    const PageTable& pages = context_.Pages;
    if (slot < 0 || slot >= SlotsPerPage || !pages.IsPage(pages.CurrentPage))
        return;
    if (!state.PictureLoaded || list.ImageCount() == 0 || list.CurrentIndex < 1
        || (state.JustCopied && state.CopiedSlot == slot))
        return;

    // While a long copy runs the user may step and change the page: what is sent, and
    // where, is what was current when the key came up.
    const QString name = list.ImageName(list.CurrentIndex);
    const QString sourceFolder = list.SourceFolder;
    const QString source = sourceFolder + name;
    const int page = pages.CurrentPage;
    const DestinationSlot& destination = context_.Slots.Slot(page, slot);
    UserPrompts& prompts = context_.Prompts;
    // Any regular file is a picture that can be sent: hidden ones are listed and shown
    // like the others.
    if (!FileExists(source)) {
        prompts.ShowMessage(tr("指定の画像ファイルが見当たりません"));
        return;
    }
    // The other files of its shot go with it; one that another program has taken away
    // meanwhile, or put a link in the place of, is no longer part of it.
    Shot shot { sourceFolder, name, {} };
    for (const QString& companion : list.CompanionNames(list.CurrentIndex)) {
        if (IdentifyFile(sourceFolder + companion))
            shot.companions << companion;
    }
    // A key whose slot has no folder yet, or whose folder has gone, is a question the
    // user can answer on the spot; Cancel leaves everything as it was.
    if (destination.FolderPath.isEmpty()) {
        //: %1 is the slot's number, 0 to 9, the digit key pressed.
        if (prompts.AskOkCancel(tr("%1 番にはフォルダが登録されていません。\n\n"
                                   "フォルダ設定を開いて登録しますか？")
                                    .arg(slot))
            && window_.OpenFolderEditor(slot))
            window_.RefreshFolderList();
        return;
    }
    if (!IsFolder(destination.FolderPath)) {
        const QString shownPath = ShownFileName(destination.FolderPath);
        //: %1 is the slot as the folder list shows it ("3. Cats"), %2 its folder's path.
        if (!prompts.AskOkCancel(tr("転送先フォルダが見つかりません。\n\n%1\n%2\n\n"
                                    "フォルダを作成して転送しますか？")
                                     .arg(SlotLabel(slot, destination.FolderName), shownPath)))
            return;
        const QString failure = MakeFolderPath(destination.FolderPath);
        if (!failure.isEmpty()) {
            prompts.ShowMessage(
                tr("フォルダを作成できませんでした。\n%1\n%2").arg(shownPath, failure));
            return;
        }
    }
    const QString folder = WithTrailingSlash(destination.FolderPath);
    // Sent to the folder it is in, a picture stays as it is: numbering or a same-name
    // rule would only rename it where it lies.
    if (IsSameFile(folder, list.SourceFolder)) {
        //: The last action line: the picture was sent to the folder it is in already.
        window_.ShowLastAction(tr("%1 は既にこのフォルダにあります").arg(ShownFileName(name)));
        return;
    }

    const std::optional<Target> target = destination.EnableNum == 1
        ? NumberedTarget(page, slot, folder, shot)
        : SameNameTarget(folder, shot);
    // A target that is the picture itself (its own folder, its own name) changes nothing.
    if (!target || IsSameFile(target->path, source))
        return;
    // Whatever the settings put into a name, every file lands directly in the slot's
    // folder under a plain name, or none does.
    for (const QString& path : QStringList { target->path } + target->companionPaths) {
        const QString targetName = path.mid(folder.size());
        if (!path.startsWith(folder) || !IsNameWithinFolder(targetName)) {
            prompts.ShowMessage(tr("このファイル名では転送できません\n%1").arg(targetName));
            return;
        }
    }

    QList<ImageFileOperations::ShotRequest> requests { { source, target->path, target->inTheWay } };
    for (qsizetype i = 0; i < shot.companions.size(); ++i)
        requests.append({ sourceFolder + shot.companions[i], target->companionPaths[i],
            target->companionsInTheWay[i] });
    const QDateTime when = QDateTime::currentDateTime();
    // Journalled on the file worker as soon as the files went, before any warning about
    // it is shown, and kept in the history here once the operation has returned.
    const UndoJournal& journal = undo_.Journal();
    const qint64 id = undo_.TakeId();
    const bool overwrittenToTrash = context_.Options.DelTrash == 0;
    std::optional<UndoEntry> journalled;
    auto journalling = [&](UndoEntry::Kind kind) {
        return [&, kind](const QList<FileOpResult>& done) {
            journalled = Entry(kind, shot, *target, page, slot, when, overwrittenToTrash, done);
            if (journalled) {
                journalled->id = id;
                journal.Add(*journalled);
            }
        };
    };
    if (state.TransferMode != 0) {
        const bool copied = files_.CopyShot(requests, journalling(UndoEntry::Kind::Copy));
        Keep(journalled, shot, page, slot);
        if (copied) {
            // The copy mark is the picture's: one stepped away from meanwhile has none.
            if (list.CurrentIndex >= 1 && list.ImagePath(list.CurrentIndex) == source) {
                state.JustCopied = true;
                state.CopiedSlot = slot;
            }
            window_.UpdateStatus();
        }
        return;
    }
    const bool moved = files_.MoveShot(requests, journalling(UndoEntry::Kind::Move));
    Keep(journalled, shot, page, slot);
    if (!moved)
        return;
    browser_.TakeOutImage(sourceFolder, name);
    window_.UpdateStatus();
}

QStringList ImageTransfer::Shot::Suffixes() const
{
    return ShotSuffixes(name, companions);
}

std::optional<UndoEntry> ImageTransfer::Entry(UndoEntry::Kind kind, const Shot& shot,
    const Target& target, int page, int slot, const QDateTime& when, bool overwrittenToTrash,
    const QList<FileOpResult>& done)
{
    // What went, file by file: everything, unless some of it could not be brought back
    // after another file failed.
    QList<UndoFile> files;
    for (qsizetype i = 0; i < done.size(); ++i) {
        if (!done[i])
            continue;
        const bool picture = i == 0;
        UndoFile file;
        file.from = shot.folder + (picture ? shot.name : shot.companions[i - 1]);
        file.to = picture ? target.path : target.companionPaths[i - 1];
        file.written = StampFile(file.to).value_or(FileStamp {});
        // Only a file that went to the trash can come back; one removed for good cannot.
        const bool overwrote
            = picture ? target.inTheWay.has_value() : target.companionsInTheWay[i - 1].has_value();
        if (overwrote && overwrittenToTrash) {
            file.overwritten = file.to;
            file.overwrittenTrashed = done[i].trashed.value_or(TrashedItem {});
        }
        files << file;
    }
    if (files.isEmpty())
        return std::nullopt;
    UndoEntry entry;
    entry.kind = kind;
    entry.SetFile(files.takeFirst());
    entry.companions = files;
    entry.when = when;
    if (target.rememberedNumber >= 0) {
        entry.page = page;
        entry.slot = slot;
        entry.number = target.rememberedNumber;
    }
    return entry;
}

void ImageTransfer::Keep(
    const std::optional<UndoEntry>& journalled, const Shot& shot, int page, int slot)
{
    if (!journalled)
        return;
    undo_.Keep(*journalled);
    const UndoEntry::Kind kind = journalled->kind;
    const DestinationSlot& destination = context_.Slots.Slot(page, slot);
    QString folder = destination.FolderPath;
    const QString slotName
        = destination.FolderName.isEmpty() ? LastPathComponent(folder) : destination.FolderName;
    const QString name = ShownFileName(shot.name);
    if (kind == UndoEntry::Kind::Copy) {
        //: The last action line: picture %1 was copied to the slot named %2.
        window_.ShowLastAction(tr("%1 をコピー → %2").arg(name, slotName));
    } else {
        //: The last action line: picture %1 was moved to the slot named %2.
        window_.ShowLastAction(tr("%1 → %2").arg(name, slotName));
    }
}

void ImageTransfer::AddCompanionTargets(Target& target, const Shot& shot, bool overwrite) const
{
    const QString stem = target.path.chopped(ShotSuffix(shot.name, shot.name).size());
    for (const QString& companion : shot.companions) {
        const QString path = stem + ShotSuffix(shot.name, companion);
        target.companionPaths << path;
        target.companionsInTheWay << (overwrite ? IdentifyFile(path) : std::nullopt);
    }
}

std::optional<ImageTransfer::Target> ImageTransfer::NumberedTarget(
    int page, int slot, const QString& folder, const Shot& shot)
{
    const OptionSettings& options = context_.Options;
    DestinationSlot& destination = context_.Slots.Slot(page, slot);
    // Every listed name ends in a picture's extension, which the new name keeps; the
    // number is one free for every file of the shot.
    const std::optional<NumberedName> chosen
        = NextNumberedName(destination, options, shot.Suffixes());
    if (!chosen) {
        context_.Prompts.ShowMessage(tr(kNoMoreNumbers));
        return std::nullopt;
    }
    // The number is used up now, even if the copy or move is then refused.
    const bool remembered = options.owMemIndSeqNum == 1;
    if (remembered)
        destination.NextNum = chosen->number + 1;
    Target target { folder + chosen->name, {}, remembered ? chosen->number : -1, {}, {} };
    AddCompanionTargets(target, shot, false);
    return target;
}

std::optional<ImageTransfer::Target> ImageTransfer::SameNameTarget(
    const QString& folder, const Shot& shot)
{
    const OptionSettings& options = context_.Options;
    const QString& name = shot.name;
    const QString source = shot.folder + name;
    // The shot's name is taken when any of its files' names is; a hidden file of that
    // name is in the way as much as any other.
    Target same { folder + name, {}, -1, {}, {} };
    AddCompanionTargets(same, shot, false);
    const QStringList sameNames = QStringList { same.path } + same.companionPaths;
    if (std::none_of(sameNames.begin(), sameNames.end(), FileExists))
        return same;

    const QStringList suffixes = shot.Suffixes();
    switch (options.owMode) {
    case 0: {
        dialog_.SetSeqenceParam(
            options.owSequenceNum + 1, options.owConnectText, options.owSeqStart);
        const QString chosen = dialog_.GetFileName(name, shot.folder, folder, suffixes.mid(1));
        if (chosen.isEmpty() || IsSameFile(chosen, source))
            return std::nullopt;
        // Keeping a name that exists overwrites those files, and only those: the file
        // operations replace each once its new contents are safely written.
        const bool overwrite = dialog_.CheckDuplication();
        Target target { chosen, overwrite ? IdentifyFile(chosen) : std::nullopt, -1, {}, {} };
        AddCompanionTargets(target, shot, overwrite);
        return target;
    }
    case 1: {
        Target target { same.path, IdentifyFile(same.path), -1, {}, {} };
        AddCompanionTargets(target, shot, true);
        return target;
    }
    case 2: {
        const QString prefix = GetBaseName(name) + options.owConnectText;
        const QString extension = u'.' + GetExtensionName(name);
        const int digits = options.owSequenceNum + 1;
        const std::optional<int> free
            = TakenNumbers(folder, prefix, digits, TakenNumbers::Ending::ExactExtension, suffixes)
                  .FirstFree(options.owSeqStart);
        if (!free) {
            context_.Prompts.ShowMessage(tr(kNoMoreNumbers));
            return std::nullopt;
        }
        Target target { folder + prefix + SequenceNumberText(*free, digits) + extension, {}, -1, {},
            {} };
        AddCompanionTargets(target, shot, false);
        return target;
    }
    default:
        //: The same-name setting in the options holds a value this version does not know.
        context_.Prompts.ShowMessage(tr("対応していない上書き対応モードです"));
        return std::nullopt;
    }
}

} // namespace vorn
