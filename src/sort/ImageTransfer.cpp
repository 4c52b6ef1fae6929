#include "ImageTransfer.h"

#include "DuplicateNameDialog.h"
#include "ImageFileOperations.h"
#include "SequenceNumbers.h"
#include "UndoHistory.h"
#include "browse/Browser.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "pages/FolderRegistration.h"
#include "pages/ShownName.h"
#include "platform/FileNames.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QFileInfo>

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
        ? NumberedTarget(page, slot, folder, name)
        : SameNameTarget(source, folder, name);
    // A target that is the picture itself (its own folder, its own name) changes nothing.
    if (!target || IsSameFile(target->path, source))
        return;
    // Whatever the settings put into a name, the picture lands directly in the slot's
    // folder under a plain name, or not at all.
    const QString targetName = target->path.mid(folder.size());
    if (!target->path.startsWith(folder) || !IsNameWithinFolder(targetName)) {
        prompts.ShowMessage(tr("このファイル名では転送できません\n%1").arg(targetName));
        return;
    }

    const QDateTime when = QDateTime::currentDateTime();
    // Journalled as soon as it is done, before any warning about it is shown.
    auto journal = [&](UndoEntry::Kind kind) {
        return [this, kind, &source, &target, page, slot, &when](const FileOpResult& done) {
            Record(kind, source, *target, page, slot, when, done);
        };
    };
    if (state.TransferMode != 0) {
        if (files_.CopyImageFile(
                source, target->path, target->inTheWay, journal(UndoEntry::Kind::Copy))) {
            // The copy mark is the picture's: one stepped away from meanwhile has none.
            if (list.CurrentIndex >= 1 && list.ImagePath(list.CurrentIndex) == source) {
                state.JustCopied = true;
                state.CopiedSlot = slot;
            }
            window_.UpdateStatus();
        }
        return;
    }
    if (!files_.MoveImageFile(
            source, target->path, target->inTheWay, journal(UndoEntry::Kind::Move)))
        return;
    browser_.TakeOutImage(sourceFolder, name);
    window_.UpdateStatus();
}

void ImageTransfer::Record(UndoEntry::Kind kind, const QString& source, const Target& target,
    int page, int slot, const QDateTime& when, const FileOpResult& done)
{
    UndoEntry entry;
    entry.kind = kind;
    entry.from = source;
    entry.to = target.path;
    entry.when = when;
    entry.written = StampFile(target.path).value_or(FileStamp {});
    // Only a file that went to the trash can come back; one removed for good cannot.
    if (target.inTheWay && context_.Options.DelTrash == 0) {
        entry.overwritten = target.path;
        entry.overwrittenTrashed = done.trashed.value_or(TrashedItem {});
    }
    if (target.rememberedNumber >= 0) {
        entry.page = page;
        entry.slot = slot;
        entry.number = target.rememberedNumber;
    }
    undo_.Record(entry);

    const DestinationSlot& destination = context_.Slots.Slot(page, slot);
    QString folder = destination.FolderPath;
    const QString slotName
        = destination.FolderName.isEmpty() ? LastPathComponent(folder) : destination.FolderName;
    const QString name = ShownFileName(QFileInfo(source).fileName());
    if (kind == UndoEntry::Kind::Copy) {
        //: The last action line: picture %1 was copied to the slot named %2.
        window_.ShowLastAction(tr("%1 をコピー → %2").arg(name, slotName));
    } else {
        //: The last action line: picture %1 was moved to the slot named %2.
        window_.ShowLastAction(tr("%1 → %2").arg(name, slotName));
    }
}

std::optional<ImageTransfer::Target> ImageTransfer::NumberedTarget(
    int page, int slot, const QString& folder, const QString& name)
{
    const OptionSettings& options = context_.Options;
    DestinationSlot& destination = context_.Slots.Slot(page, slot);
    // Every listed name ends in a picture's extension, which the new name keeps.
    const std::optional<NumberedName> chosen
        = NextNumberedName(destination, options, u'.' + GetExtensionName(name));
    if (!chosen) {
        context_.Prompts.ShowMessage(tr(kNoMoreNumbers));
        return std::nullopt;
    }
    // The number is used up now, even if the copy or move is then refused.
    const bool remembered = options.owMemIndSeqNum == 1;
    if (remembered)
        destination.NextNum = chosen->number + 1;
    return Target { folder + chosen->name, {}, remembered ? chosen->number : -1 };
}

std::optional<ImageTransfer::Target> ImageTransfer::SameNameTarget(
    const QString& source, const QString& folder, const QString& name)
{
    const OptionSettings& options = context_.Options;
    const QString sameName = folder + name;
    // A hidden file of that name is in the way as much as any other.
    if (!FileExists(sameName))
        return Target { sameName, {} };

    switch (options.owMode) {
    case 0: {
        dialog_.SetSeqenceParam(
            options.owSequenceNum + 1, options.owConnectText, options.owSeqStart);
        const QString chosen
            = dialog_.GetFileName(name, context_.State.Images.SourceFolder, folder);
        if (chosen.isEmpty() || IsSameFile(chosen, source))
            return std::nullopt;
        // Keeping a name that exists overwrites that file, and only that one: the file
        // operations replace it once the picture is safely written.
        if (dialog_.CheckDuplication())
            return Target { chosen, IdentifyFile(chosen) };
        return Target { chosen, {} };
    }
    case 1: return Target { sameName, IdentifyFile(sameName) };
    case 2: {
        const QString prefix = GetBaseName(name) + options.owConnectText;
        const QString extension = u'.' + GetExtensionName(name);
        const int digits = options.owSequenceNum + 1;
        const std::optional<int> free
            = TakenNumbers(folder, prefix, digits, TakenNumbers::Ending::ExactExtension, extension)
                  .FirstFree(options.owSeqStart);
        if (!free) {
            context_.Prompts.ShowMessage(tr(kNoMoreNumbers));
            return std::nullopt;
        }
        return Target { folder + prefix + SequenceNumberText(*free, digits) + extension, {} };
    }
    default:
        //: The same-name setting in the options holds a value this version does not know.
        context_.Prompts.ShowMessage(tr("対応していない上書き対応モードです"));
        return std::nullopt;
    }
}

} // namespace vorn
