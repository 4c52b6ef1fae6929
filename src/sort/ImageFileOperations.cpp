#include "ImageFileOperations.h"

#include "BegunShots.h"
#include "core/OptionSettings.h"
#include "core/UserPrompts.h"
#include "platform/FileNames.h"

#include <QFileInfo>

#include <algorithm>

namespace vorn {

namespace {

// A destination ending in a slash is a folder and keeps the source's name: "/a/cat.jpg" to "/b/"
// gives "/b/cat.jpg". Anything else is taken as the full target path, which lets the caller store
// the file under another name.
QString ResolveTarget(const QString& source, const QString& destination)
{
    return destination.endsWith(u'/') ? destination + QFileInfo(source).fileName() : destination;
}

} // namespace

QString DescribeFileOpError(const FileOpResult& result)
{
    // The reason, the last line of a message that says what failed on which file.
    switch (result.error) {
    case FileOpError::None: return {};
    case FileOpError::SourceMissing: return ImageFileOperations::tr("ファイルが見つかりません。");
    case FileOpError::FolderMissing: return ImageFileOperations::tr("フォルダが見つかりません。");
    case FileOpError::TargetExists:
        return ImageFileOperations::tr("同じ名前のファイルが既にあります。");
    case FileOpError::AccessDenied: return ImageFileOperations::tr("アクセスが拒否されました。");
    case FileOpError::DiskFull: return ImageFileOperations::tr("ディスクの空き容量が足りません。");
    case FileOpError::ReadOnlyDrive:
        return ImageFileOperations::tr("書き込みできないドライブです。");
    case FileOpError::TrashUnavailable:
        return ImageFileOperations::tr("このドライブのファイルはごみ箱に入れられません。");
    case FileOpError::TargetChanged:
        return ImageFileOperations::tr(
            "上書きする予定だったファイルが別のファイルに変わっています。");
    case FileOpError::TargetReadOnly:
        //: The reason a picture was not sent: the file of its name in the slot's folder,
        //: which the user chose to overwrite, is read-only.
        return ImageFileOperations::tr("上書きするファイルが読み取り専用です。");
    case FileOpError::NotInTrash:
        return ImageFileOperations::tr("ごみ箱にファイルが見つかりません。");
    case FileOpError::TrashedFileChanged:
        return ImageFileOperations::tr("ごみ箱のファイルが削除したときのものから変わっています。");
    case FileOpError::SourceChanged:
        return ImageFileOperations::tr(
            "移動中に元のファイルが変更されたため、元のファイルも残しました。");
    case FileOpError::Cancelled: return ImageFileOperations::tr("キャンセルしました。");
    case FileOpError::Other: break;
    }
    return result.detail;
}

// Without a FileWork from the caller, copies and moves run through here_ instead.
ImageFileOperations::ImageFileOperations(FileOperations& files, DriveTypes& drives,
    UserPrompts& prompts, const OptionSettings& options, FileWork* work)
    : files_(files)
    , work_(work != nullptr ? *work : here_)
    , drives_(drives)
    , prompts_(prompts)
    , options_(options)
{
}

bool ImageFileOperations::IsCdRomDrive(const QString& drive) const
{
    return drives_.IsOpticalDrive(drive);
}

// Returns true when the path is on an optical drive and the user has been told, so the caller must
// stop. No operation has started then, and done is not called.
bool ImageFileOperations::RefuseOptical(const QString& path, const QString& message)
{
    if (!IsCdRomDrive(path))
        return false;
    prompts_.ShowMessage(message);
    return true;
}

FileOpResult ImageFileOperations::Run(
    const QString& path, const Operation& operation, const Done& done)
{
    return work_.Run(ShownFileName(QFileInfo(path).fileName()), [&](CopyProgress& progress) {
        FileOpResult result = operation(&progress);
        // Journalled with the files, on the worker.
        if (result && done)
            done(result);
        return result;
    });
}

bool ImageFileOperations::Report(
    const QString& failure, const QString& path, const FileOpResult& result)
{
    if (result && result.unflushed) {
        // The change stands; only its safety against a crash could not be confirmed.
        //: %1 is the file's path, %2 the system's reason: the change is made, but the
        //: disk did not confirm it is stored safely.
        prompts_.ShowMessage(
            tr("ディスクへの書き込みを確認できませんでした。\n%1\n%2").arg(path, result.detail));
    }
    if (result)
        return true;
    // The user called it off and sees that nothing happened; there is nothing to say.
    if (result.error == FileOpError::Cancelled)
        return false;
    prompts_.ShowMessage(failure.arg(path, DescribeFileOpError(result)));
    return false;
}

// No identity means no permission to overwrite. Otherwise the permission is tied to the very file
// the caller saw in the way, not just to its path, and DelTrash == 0 is passed along, the same
// condition under which DeleteImageFile uses the trash.
std::optional<Overwrite> ImageFileOperations::OverwriteOf(
    const std::optional<FileIdentity>& inTheWay) const
{
    if (!inTheWay)
        return std::nullopt;
    return Overwrite { *inTheWay, options_.DelTrash == 0 };
}

bool ImageFileOperations::CopyImageFile(const QString& source, const QString& destination,
    const std::optional<FileIdentity>& inTheWay, const Done& done)
{
    if (RefuseOptical(destination, tr("指定のメディアへのコピーはできません。")))
        return false;
    const QString target = ResolveTarget(source, destination);
    const std::optional<Overwrite> overwrite = OverwriteOf(inTheWay);
    //: %1 is the file's path, %2 the reason.
    return Report(tr("ファイルをコピーできませんでした。\n%1\n%2"), source,
        Run(
            source,
            [&](CopyProgress* progress) {
                return files_.CopyFile(source, target, overwrite, progress);
            },
            done));
}

bool ImageFileOperations::MoveImageFile(const QString& source, const QString& destination,
    const std::optional<FileIdentity>& inTheWay, const Done& done)
{
    if (RefuseOptical(source, tr("指定のメディアからの移動はできません。")))
        return false;
    if (RefuseOptical(destination, tr("指定のメディアへの移動はできません。")))
        return false;
    const QString target = ResolveTarget(source, destination);
    const std::optional<Overwrite> overwrite = OverwriteOf(inTheWay);
    //: %1 is the file's path, %2 the reason.
    return Report(tr("ファイルを移動できませんでした。\n%1\n%2"), source,
        Run(
            source,
            [&](CopyProgress* progress) {
                return files_.MoveFile(source, target, overwrite, progress);
            },
            done));
}

bool ImageFileOperations::DeleteImageFile(const QString& path, const Done& done)
{
    if (RefuseOptical(path, tr("指定のメディアのファイルは削除はできません。")))
        return false;
    // A drive without a usable trash fails the delete: removing the file for good
    // instead would be a surprise the user cannot undo.
    const bool toTrash = options_.DelTrash == 0;
    const FileOpResult result = Run(
        path,
        [&](CopyProgress*) { return toTrash ? files_.TrashFile(path) : files_.RemoveFile(path); },
        done);
    //: %1 is the file's path, %2 the reason.
    return Report(tr("ファイルを削除できませんでした。\n%1\n%2"), path, result);
}

} // namespace vorn

namespace vorn {

namespace {

// A shot of one file goes through the single-file operations, which say everything
// exactly as they always have.
ImageFileOperations::Done SingleDone(const ImageFileOperations::ShotDone& done)
{
    if (!done)
        return {};
    return [done](const FileOpResult& result) { done({ result }); };
}

} // namespace

bool ImageFileOperations::MoveShot(const QList<ShotRequest>& shot, const ShotDone& done)
{
    if (shot.isEmpty())
        return false;
    if (shot.size() == 1)
        return MoveImageFile(shot[0].source, shot[0].target, shot[0].inTheWay, SingleDone(done));
    if (RefuseOptical(shot[0].source, tr("指定のメディアからの移動はできません。")))
        return false;
    if (RefuseOptical(shot[0].target, tr("指定のメディアへの移動はできません。")))
        return false;
    //: %1 is the file's path, %2 the reason.
    return RunShot(ShotAction::Move, shot, tr("ファイルを移動できませんでした。\n%1\n%2"),
        //: After a file of a shot (a RAW, its JPEG, their sidecars) could not be moved.
        tr("同じ撮影のファイルはどれも移動していません。"), done);
}

bool ImageFileOperations::CopyShot(const QList<ShotRequest>& shot, const ShotDone& done)
{
    if (shot.isEmpty())
        return false;
    if (shot.size() == 1)
        return CopyImageFile(shot[0].source, shot[0].target, shot[0].inTheWay, SingleDone(done));
    if (RefuseOptical(shot[0].target, tr("指定のメディアへのコピーはできません。")))
        return false;
    //: %1 is the file's path, %2 the reason.
    return RunShot(ShotAction::Copy, shot, tr("ファイルをコピーできませんでした。\n%1\n%2"),
        //: After a file of a shot (a RAW, its JPEG, their sidecars) could not be copied.
        tr("同じ撮影のファイルはどれもコピーしていません。"), done);
}

bool ImageFileOperations::DeleteShot(const QStringList& shot, const ShotDone& done)
{
    if (shot.isEmpty())
        return false;
    if (shot.size() == 1)
        return DeleteImageFile(shot[0], SingleDone(done));
    if (RefuseOptical(shot[0], tr("指定のメディアのファイルは削除はできません。")))
        return false;
    QList<ShotRequest> requests;
    for (const QString& path : shot)
        requests.append({ path, {}, {} });
    //: %1 is the file's path, %2 the reason.
    return RunShot(options_.DelTrash == 0 ? ShotAction::Trash : ShotAction::Remove, requests,
        tr("ファイルを削除できませんでした。\n%1\n%2"),
        //: After a file of a shot (a RAW, its JPEG, their sidecars) could not be deleted.
        tr("同じ撮影のファイルはどれも削除していません。"), done);
}

bool ImageFileOperations::RunShot(ShotAction action, const QList<ShotRequest>& shot,
    const QString& failure, const QString& nothingWent, const ShotDone& done)
{
    QList<ShotFile> files;
    for (const ShotRequest& request : shot)
        files.append({ request.source, request.target, OverwriteOf(request.inTheWay) });
    ShotOutcome outcome;
    const bool sendsCopies = action == ShotAction::Move || action == ShotAction::Copy;
    // Journalled with the files, on the worker, before anything is shown; the shot's
    // record of its plan goes only once the journal has the line.
    const ShotKeeping keeping { records_, [&done](const ShotOutcome& sent) {
                                   if (done)
                                       done(sent.results);
                               } };
    work_.Run(ShownFileName(QFileInfo(shot[0].source).fileName()), [&](CopyProgress& progress) {
        outcome = SendShot(files_, action, files, sendsCopies ? &progress : nullptr, keeping);
        return outcome.ok() ? FileOpResult::Success() : outcome.failure;
    });
    if (outcome.ok()) {
        for (qsizetype i = 0; i < outcome.results.size(); ++i) {
            if (outcome.results[i].unflushed) {
                //: %1 is the file's path, %2 the system's reason: the change is made, but
                //: the disk did not confirm it is stored safely.
                prompts_.ShowMessage(tr("ディスクへの書き込みを確認できませんでした。\n%1\n%2")
                                         .arg(shot[i].source, outcome.results[i].detail));
                break;
            }
        }
        return true;
    }
    // Called off by the user, who sees that nothing happened.
    if (outcome.failure.error == FileOpError::Cancelled && outcome.stranded.isEmpty())
        return false;
    QString message
        = failure.arg(shot[outcome.failed].source, DescribeFileOpError(outcome.failure));
    if (outcome.stranded.isEmpty()) {
        message += QStringLiteral("\n\n") + nothingWent;
    } else if (action == ShotAction::Remove) {
        //: After a file of a shot could not be deleted for good: %1 lists the files of
        //: the shot that were deleted already, one a line.
        message += QStringLiteral("\n\n")
            + tr("次のファイルは削除済みです：\n%1").arg(outcome.stranded.join(u'\n'));
    } else {
        //: After a file of a shot could not go: %1 lists the files of the shot that went
        //: and could not be brought back, one a line.
        message += QStringLiteral("\n\n")
            + tr("次のファイルは元に戻せませんでした：\n%1").arg(outcome.stranded.join(u'\n'));
    }
    prompts_.ShowMessage(message);
    return false;
}

} // namespace vorn
