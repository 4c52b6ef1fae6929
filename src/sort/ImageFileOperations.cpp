/*
 * Copies, moves and deletes picture files on the user's behalf and tells the user when something
 * goes wrong. Each operation first refuses optical drives, then does the work and passes the
 * result to Report, which shows the messages and turns it into the returned bool. Copy and move
 * run through work_ with a progress object, while a delete calls the file layer directly. The
 * DelTrash option is read at each use, so a changed setting counts from the next operation on.
 */
#include "ImageFileOperations.h"

#include "core/OptionSettings.h"
#include "core/UserPrompts.h"
#include "platform/FileNames.h"

#include <QFileInfo>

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

// Gives the user's text for a result. Other has no fixed text and falls through to the detail
// carried by the result itself; success gives empty text.
QString DescribeFileOpError(const FileOpResult& result)
{
    switch (result.error) {
    case FileOpError::None: return {};
    case FileOpError::SourceMissing: return QStringLiteral("ファイルが見つかりません。");
    case FileOpError::FolderMissing: return QStringLiteral("フォルダが見つかりません。");
    case FileOpError::TargetExists: return QStringLiteral("同じ名前のファイルが既にあります。");
    case FileOpError::AccessDenied: return QStringLiteral("アクセスが拒否されました。");
    case FileOpError::DiskFull: return QStringLiteral("ディスクの空き容量が足りません。");
    case FileOpError::ReadOnlyDrive: return QStringLiteral("書き込みできないドライブです。");
    case FileOpError::TrashUnavailable:
        return QStringLiteral("このドライブのファイルはごみ箱に入れられません。");
    case FileOpError::TargetChanged:
        return QStringLiteral("上書きする予定だったファイルが別のファイルに変わっています。");
    case FileOpError::NotInTrash: return QStringLiteral("ごみ箱にファイルが見つかりません。");
    case FileOpError::TrashedFileChanged:
        return QStringLiteral("ごみ箱のファイルが削除したときのものから変わっています。");
    case FileOpError::SourceChanged:
        return QStringLiteral("移動中に元のファイルが変更されたため、元のファイルも残しました。");
    case FileOpError::Cancelled: return QStringLiteral("キャンセルしました。");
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

// Closes every operation that was started. It returns true when the change was made, even if
// flushing it could not be confirmed.
bool ImageFileOperations::Report(
    const QString& failure, const QString& path, const FileOpResult& result, const Done& done)
{
    // Called on success only, and before any message is shown, so the caller has taken in the
    // change by the time the user reads about a failed flush.
    if (result && done)
        done(result);
    if (result && result.unflushed) {
        // The change stands; only its safety against a crash could not be confirmed.
        prompts_.ShowMessage(QStringLiteral("ディスクへの書き込みを確認できませんでした。\n") + path
            + u'\n' + result.detail);
    }
    if (result)
        return true;
    // The user called it off and sees that nothing happened; there is nothing to say.
    if (result.error == FileOpError::Cancelled)
        return false;
    prompts_.ShowMessage(failure + u'\n' + path + u'\n' + DescribeFileOpError(result));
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
    // Only the destination is checked, because copying from an optical disc leaves the source
    // untouched.
    if (RefuseOptical(destination, QStringLiteral("指定のメディアへのコピーはできません。")))
        return false;
    const QString target = ResolveTarget(source, destination);
    const std::optional<Overwrite> overwrite = OverwriteOf(inTheWay);
    return Report(QStringLiteral("ファイルをコピーできませんでした。"), source,
        work_.Run(ShownFileName(QFileInfo(source).fileName()),
            [&](CopyProgress& progress) {
                return files_.CopyFile(source, target, overwrite, &progress);
            }),
        done);
}

bool ImageFileOperations::MoveImageFile(const QString& source, const QString& destination,
    const std::optional<FileIdentity>& inTheWay, const Done& done)
{
    // A move also removes the source, so both ends must be off optical drives. The source is
    // checked first, and when both are optical the user sees one message, not two.
    if (RefuseOptical(source, QStringLiteral("指定のメディアからの移動はできません。")))
        return false;
    if (RefuseOptical(destination, QStringLiteral("指定のメディアへの移動はできません。")))
        return false;
    const QString target = ResolveTarget(source, destination);
    const std::optional<Overwrite> overwrite = OverwriteOf(inTheWay);
    return Report(QStringLiteral("ファイルを移動できませんでした。"), source,
        work_.Run(ShownFileName(QFileInfo(source).fileName()),
            [&](CopyProgress& progress) {
                return files_.MoveFile(source, target, overwrite, &progress);
            }),
        done);
}

// DelTrash 0 puts the file in the trash and any other value removes it for good. Either way the
// outcome goes through Report, so done runs only once the file is gone from its place.
bool ImageFileOperations::DeleteImageFile(const QString& path, const Done& done)
{
    if (RefuseOptical(path, QStringLiteral("指定のメディアのファイルは削除はできません。")))
        return false;
    // A drive without a usable trash fails the delete: removing the file for good
    // instead would be a surprise the user cannot undo.
    const FileOpResult result
        = options_.DelTrash == 0 ? files_.TrashFile(path) : files_.RemoveFile(path);
    return Report(QStringLiteral("ファイルを削除できませんでした。"), path, result, done);
}

} // namespace vorn
