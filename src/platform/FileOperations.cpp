#include "FileOperations.h"

#include "CopyLedger.h"
#include "FileNames.h"
#include "FileSystem.h"
#include "GioTrash.h"
#include "Leftovers.h"
#include "PosixFiles.h"
#include "TrashCan.h"
#include "TrashInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vorn {

FileOpResult FileOpResult::FromErrno(int error)
{
    FileOpError kind = FileOpError::Other;
    switch (error) {
    case ENOENT: kind = FileOpError::SourceMissing; break;
    case EEXIST: kind = FileOpError::TargetExists; break;
    case EACCES:
    case EPERM: kind = FileOpError::AccessDenied; break;
    case ENOSPC:
    case EDQUOT: kind = FileOpError::DiskFull; break;
    case EROFS: kind = FileOpError::ReadOnlyDrive; break;
    default: break;
    }
    return { kind, QString::fromLocal8Bit(std::strerror(error)) };
}

namespace {

QByteArray Native(const QString& path)
{
    return EncodeFileName(path);
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

bool IsRefusedFlag(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool IsNoHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

enum class Publish { Done, Exists, CannotLink, Failed };

// Gives `from` the name `to` without ever replacing a file there: renameat2 with
// RENAME_NOREPLACE, or where the file system refuses that flag (NFS, many FUSE file
// systems), a hard link and the removal of the old name. Never a plain rename.
Publish RenameWithoutReplacing(const QByteArray& from, const QByteArray& to, int* error)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Publish::Done;
    *error = errno;
    if (*error == EEXIST)
        return Publish::Exists;
    if (!IsRefusedFlag(*error))
        return Publish::Failed;
    if (::link(from.constData(), to.constData()) != 0) {
        *error = errno;
        if (*error == EEXIST)
            return Publish::Exists;
        return IsNoHardLinks(*error) || *error == EXDEV ? Publish::CannotLink : Publish::Failed;
    }
    if (::unlink(from.constData()) != 0) {
        *error = errno;
        ::unlink(to.constData());
        return Publish::Failed;
    }
    return Publish::Done;
}

// Six letters or digits, as a temporary copy's name ends in.
QByteArray RandomNameSuffix()
{
    static constexpr char kLetters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, '0');
    for (char& c : suffix)
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))];
    return suffix;
}

// Copies the open file into a new temporary file in `folder`, created exclusively,
// with the source's permissions (less setuid, setgid and sticky, as cp does) and
// times, flushed to the disk. Returns its path, or empty with `*error` set; nothing is
// left behind on failure.
QByteArray CopyToTemporary(int source, const struct stat& facts, const QByteArray& folder,
    CopyProgress* progress, CopyLedger* ledger, int* error)
{
    // Named in the ledger before it exists, so that a kill at any moment leaves nothing
    // the next start does not know of. A ledger that cannot be written leaves the
    // temporary to the ten-minute rule, rather than stopping the user's work.
    QByteArray temporary;
    Descriptor out(-1);
    constexpr int kTries = 100;
    for (int tried = 0; out.fd < 0; ++tried) {
        temporary = folder + "/.vorn-copy-" + RandomNameSuffix();
        if (ledger != nullptr)
            ledger->Begin(temporary);
        out.fd = ::open(
            temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd >= 0)
            break;
        const int failure = errno;
        if (ledger != nullptr)
            ledger->End(temporary);
        if (failure != EEXIST || tried + 1 >= kTries) {
            *error = failure;
            return {};
        }
    }
    auto fail = [&] {
        *error = errno;
        ::close(out.Release());
        ::unlink(temporary.constData());
        if (ledger != nullptr)
            ledger->End(temporary);
        return QByteArray();
    };

    if (progress != nullptr)
        progress->Total = qint64(facts.st_size);
    std::array<char, 1 << 20> buffer {};
    for (;;) {
        if (progress != nullptr && progress->Cancel.load()) {
            errno = ECANCELED;
            return fail();
        }
        const ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail();
        if (n == 0)
            break;
        if (!WriteAll(out.fd, buffer.data(), std::size_t(n)))
            return fail();
        if (progress != nullptr)
            progress->Done += n;
    }
    const std::array<timespec, 2> times { facts.st_atim, facts.st_mtim };
    if (::fchmod(out.fd, facts.st_mode & 0777) != 0 || ::futimens(out.fd, times.data()) != 0
        || ::fsync(out.fd) != 0)
        return fail();
    if (::close(out.Release()) != 0) {
        *error = errno;
        ::unlink(temporary.constData());
        if (ledger != nullptr)
            ledger->End(temporary);
        return {};
    }
    return temporary;
}

FileOpResult OpenSource(const QByteArray& path, int* fd, struct stat* facts)
{
    // Never through a link, and never waiting on a pipe: only a regular file is copied.
    *fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (*fd < 0)
        return FileOpResult::FromErrno(errno);
    int error = 0;
    if (::fstat(*fd, facts) != 0)
        error = errno;
    else if (!S_ISREG(facts->st_mode))
        error = EINVAL; // only regular files are pictures to copy
    if (error != 0) {
        ::close(*fd);
        return FileOpResult::FromErrno(error);
    }
    return FileOpResult::Success();
}

FileOpResult TargetFolderMissing(const QByteArray& target, int error)
{
    FileOpResult result = FileOpResult::FromErrno(error);
    struct stat facts { };
    if (error == ENOENT && ::stat(FolderOf(target).constData(), &facts) != 0)
        result.error = FileOpError::FolderMissing;
    return result;
}

bool Is(const struct stat& facts, const FileIdentity& identity)
{
    return quint64(facts.st_dev) == identity.device && quint64(facts.st_ino) == identity.inode;
}

FileOpResult TrashNative(const QByteArray& path)
{
    // Qt's QFile::moveToTrash is not used: in Qt 6.4 it "trashes" into the working
    // directory and reports success when ~/.local/share does not exist.
    const QString name = DecodeFileName(path);
    const std::optional<FileStamp> before = StampFile(name);
    const GioTrashOutcome outcome = MoveToTrashWithGio(path);
    if (outcome.trashed) {
        // The trash gives no name back; the file is found there by what it is.
        FileOpResult result = FileOpResult::Success();
        if (before)
            result.trashed = FindTrashedItem(name, *before);
        return result;
    }

    FileOpResult result { FileOpError::Other, outcome.message };
    if (outcome.ioError) {
        switch (outcome.code) {
        case G_IO_ERROR_NOT_FOUND: result.error = FileOpError::SourceMissing; break;
        case G_IO_ERROR_PERMISSION_DENIED: result.error = FileOpError::AccessDenied; break;
        case G_IO_ERROR_NO_SPACE: result.error = FileOpError::DiskFull; break;
        case G_IO_ERROR_READ_ONLY: result.error = FileOpError::ReadOnlyDrive; break;
        case G_IO_ERROR_NOT_SUPPORTED: result.error = FileOpError::TrashUnavailable; break;
        default: break;
        }
    }
    return result;
}

// Why the file in the way, as lstat found it, may not be replaced, or None.
FileOpError RefusedOverwrite(const struct stat& there, const Overwrite& overwrite)
{
    if (!Is(there, overwrite.inTheWay))
        return FileOpError::TargetChanged;
    // A file whose owner took away every write permission is kept as it is, as the
    // desktop's own tools ask before replacing one: the mode says so whoever runs the
    // program, root included.
    if ((there.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return FileOpError::TargetReadOnly;
    return FileOpError::None;
}

enum class Replaced { Done, NameFree, Failed };

// Puts `from` (on the target's file system) in place of the file in the way at
// `target`, which must still be the one the user chose. To the trash: the old file
// goes first, and the name is then free (the caller publishes without replacing). For
// good: the two swap names in one step and the one that came out is checked, so the
// old file goes only as the new one arrives.
Replaced ReplaceInTheWay(const QByteArray& from, const QByteArray& target,
    const Overwrite& overwrite, FileOpResult* failure)
{
    struct stat there { };
    if (::lstat(target.constData(), &there) != 0) {
        if (errno == ENOENT)
            return Replaced::NameFree;
        *failure = FileOpResult::FromErrno(errno);
        return Replaced::Failed;
    }
    if (const FileOpError refused = RefusedOverwrite(there, overwrite);
        refused != FileOpError::None) {
        *failure = { refused, {} };
        return Replaced::Failed;
    }
    if (overwrite.toTrash) {
        *failure = TrashNative(target);
        return failure->ok() ? Replaced::NameFree : Replaced::Failed;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE)
        == 0) {
        struct stat out { };
        if (::lstat(from.constData(), &out) == 0 && Is(out, overwrite.inTheWay)) {
            ::unlink(from.constData());
            return Replaced::Done;
        }
        // Another file took the name between the check and the swap: swap back.
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
        *failure = { FileOpError::TargetChanged, {} };
        return Replaced::Failed;
    }
    if (!IsRefusedFlag(errno)) {
        *failure = FileOpResult::FromErrno(errno);
        return Replaced::Failed;
    }
    // A file system that cannot swap: replace in one step, the check being a moment old.
    if (::rename(from.constData(), target.constData()) != 0) {
        *failure = FileOpResult::FromErrno(errno);
        return Replaced::Failed;
    }
    return Replaced::Done;
}

// Gives the file `from` the name `target`: without ever replacing a file there, or in
// place of the one `overwrite` names. `*acrossDrives` (when given) is set when only a
// copy can get it there: another file system, or one without the means to publish
// safely by renaming.
FileOpResult PublishAt(const QByteArray& from, const QByteArray& target,
    const std::optional<Overwrite>& overwrite, bool* acrossDrives = nullptr)
{
    std::optional<TrashedItem> trashed;
    if (overwrite) {
        FileOpResult failure;
        switch (ReplaceInTheWay(from, target, *overwrite, &failure)) {
        case Replaced::Done: return FileOpResult::Success();
        case Replaced::Failed: return failure;
        case Replaced::NameFree: trashed = failure.trashed; break;
        }
    }
    // The file in the way is in the trash whatever happens next; the caller learns
    // where.
    auto withTrashed = [&trashed](FileOpResult result) {
        result.trashed = trashed;
        return result;
    };
    int error = 0;
    switch (RenameWithoutReplacing(from, target, &error)) {
    case Publish::Done: return withTrashed(FileOpResult::Success());
    case Publish::Exists: return withTrashed(FileOpResult::FromErrno(EEXIST));
    case Publish::CannotLink:
        if (acrossDrives != nullptr)
            *acrossDrives = true;
        return withTrashed(FileOpResult::FromErrno(error));
    case Publish::Failed: break;
    }
    if (error == EXDEV && acrossDrives != nullptr)
        *acrossDrives = true;
    return withTrashed(TargetFolderMissing(target, error));
}

// Flushes a folder after a change was published; a failure is reported with the
// change, which stands.
void Flush(const QByteArray& folder, FileOpResult& result)
{
    if (!SyncFolder(folder) && !result.unflushed) {
        result.unflushed = true;
        result.detail = QString::fromLocal8Bit(std::strerror(errno));
    }
}

// A copy of `source` published at `target`, flushed; the source's descriptor and its
// facts when it was opened come back for a move to check against.
FileOpResult CopyAndPublish(const QByteArray& source, const QByteArray& target,
    const std::optional<Overwrite>& overwrite, CopyProgress* progress, CopyLedger* ledger,
    Descriptor* opened, struct stat* facts)
{
    int fd = -1;
    if (FileOpResult result = OpenSource(source, &fd, facts); !result)
        return result;
    opened->fd = fd;

    int error = 0;
    const QByteArray folder = FolderOf(target);
    const QByteArray temporary = CopyToTemporary(fd, *facts, folder, progress, ledger, &error);
    if (temporary.isEmpty() && error == ECANCELED)
        return { FileOpError::Cancelled, {} };
    if (temporary.isEmpty())
        return TargetFolderMissing(target, error);
    FileOpResult published = PublishAt(temporary, target, overwrite);
    if (!published)
        ::unlink(temporary.constData());
    if (ledger != nullptr)
        ledger->End(temporary);
    if (!published)
        return published;
    Flush(folder, published);
    return published;
}

// True while the file at `path` is still the one copied from: the same file, of the
// same length, not written since it was opened.
bool StillTheCopiedFile(const QByteArray& path, const struct stat& opened)
{
    struct stat now { };
    return ::lstat(path.constData(), &now) == 0 && now.st_dev == opened.st_dev
        && now.st_ino == opened.st_ino && now.st_size == opened.st_size
        && now.st_mtim.tv_sec == opened.st_mtim.tv_sec
        && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
}

// A move that needs a copy: the copy is published first, then the source goes, but
// only while it is still the file that was copied. A source that another program
// changed meanwhile stays beside the copy; one that it deleted leaves the copy as the
// picture.
FileOpResult MoveByCopy(const QByteArray& from, const QByteArray& to,
    const std::optional<Overwrite>& overwrite, CopyProgress* progress, CopyLedger* ledger)
{
    Descriptor source(-1);
    struct stat facts { };
    FileOpResult moved = CopyAndPublish(from, to, overwrite, progress, ledger, &source, &facts);
    if (!moved)
        return moved;
    struct stat gone { };
    if (::lstat(from.constData(), &gone) != 0 && errno == ENOENT)
        return moved;
    if (!StillTheCopiedFile(from, facts)) {
        // The copy is of what the file was; the file itself, as it is now, stays.
        ::unlink(to.constData());
        SyncFolder(FolderOf(to));
        return { FileOpError::SourceChanged, {} };
    }
    if (::unlink(from.constData()) != 0) {
        // The source stays, so the copy goes again: the user is left with exactly the
        // one picture they had (the file in the way, if any, is in the trash).
        const int error = errno;
        ::unlink(to.constData());
        SyncFolder(FolderOf(to));
        return FileOpResult::FromErrno(error);
    }
    Flush(FolderOf(from), moved);
    return moved;
}

} // namespace

std::optional<FileIdentity> IdentifyFile(const QString& path)
{
    struct stat facts { };
    if (::lstat(Native(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return FileIdentity { quint64(facts.st_dev), quint64(facts.st_ino) };
}

FileOpResult CheckOverwrite(const QString& target, const Overwrite& overwrite)
{
    struct stat there { };
    if (::lstat(Native(target).constData(), &there) != 0)
        return errno == ENOENT ? FileOpResult::Success() : FileOpResult::FromErrno(errno);
    if (const FileOpError refused = RefusedOverwrite(there, overwrite);
        refused != FileOpError::None)
        return { refused, {} };
    return FileOpResult::Success();
}

void SystemFileOperations::CleanFolderOnce(const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (cleanedFolders_.contains(folder))
        return;
    cleanedFolders_.insert(folder);
    RemoveLeftovers(folder, CopyLeftoverName());
}

std::optional<FileStamp> StampFile(const QString& path)
{
    struct stat facts { };
    if (::lstat(Native(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return FileStamp { { quint64(facts.st_dev), quint64(facts.st_ino) }, qint64(facts.st_size),
        qint64(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec };
}

FileOpResult SystemFileOperations::CopyFile(const QString& source, const QString& target,
    const std::optional<Overwrite>& overwrite, CopyProgress* progress)
{
    CleanFolderOnce(target);
    Descriptor opened(-1);
    struct stat facts { };
    return CopyAndPublish(
        Native(source), Native(target), overwrite, progress, ledger_, &opened, &facts);
}

FileOpResult SystemFileOperations::MoveFile(const QString& source, const QString& target,
    const std::optional<Overwrite>& overwrite, CopyProgress* progress)
{
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    // A link is not a picture: moving it would leave the picture where it was, and
    // copying through it would publish whatever it points at.
    struct stat facts { };
    if (::lstat(from.constData(), &facts) != 0)
        return FileOpResult::FromErrno(errno);
    if (!S_ISREG(facts.st_mode))
        return FileOpResult::FromErrno(EINVAL);
    CleanFolderOnce(target);

    // On one file system a rename moves the picture in one step; on another, or one
    // that cannot publish by renaming, only a copy can.
    std::optional<TrashedItem> trashed; // by a first try, when the copy then publishes
    struct stat folder { };
    if (::stat(FolderOf(to).constData(), &folder) == 0 && folder.st_dev == facts.st_dev) {
        bool acrossDrives = false;
        FileOpResult moved = PublishAt(from, to, overwrite, &acrossDrives);
        if (moved) {
            Flush(FolderOf(to), moved);
            Flush(FolderOf(from), moved);
            return moved;
        }
        if (!acrossDrives)
            return moved;
        trashed = moved.trashed;
    }
    FileOpResult moved = MoveByCopy(from, to, overwrite, progress, ledger_);
    if (!moved.trashed)
        moved.trashed = trashed;
    return moved;
}

FileOpResult SystemFileOperations::TrashFile(const QString& path)
{
    return TrashNative(Native(path));
}

FileOpResult SystemFileOperations::RemoveFile(const QString& path)
{
    const QByteArray native = Native(path);
    if (::unlink(native.constData()) != 0)
        return FileOpResult::FromErrno(errno);
    SyncFolder(FolderOf(native));
    return FileOpResult::Success();
}

namespace {

// Whether `item` is still the very file the program put in a trash folder it would use
// for `originalPath`, with the info file beside it saying it came from there.
FileOpResult CheckTrashedItem(const QString& originalPath, const TrashedItem& item)
{
    // GIO's trash:/// needs the desktop's gvfs daemon, which a plain session may not
    // run; the trash's own files say the same, so they are used directly.
    if (item.file.isEmpty() || !IsTrashedFrom(item, originalPath))
        return { FileOpError::NotInTrash, {} };
    struct stat facts { };
    if (::lstat(Native(item.file).constData(), &facts) != 0)
        return { FileOpError::NotInTrash, {} };
    if (!S_ISREG(facts.st_mode) || StampFile(item.file) != item.stamp)
        return { FileOpError::TrashedFileChanged, {} };
    // The info file beside it must still say where it came from: the two go together.
    const QString info = InfoFileOf(item);
    struct stat infoFacts { };
    constexpr qint64 kMaxInfoBytes = 64 * 1024;
    if (::lstat(Native(info).constData(), &infoFacts) != 0 || !S_ISREG(infoFacts.st_mode)
        || infoFacts.st_size > kMaxInfoBytes)
        return { FileOpError::NotInTrash, {} };
    const std::optional<TrashInfo> said
        = ParseTrashInfo(ReadFileHead(info, kMaxInfoBytes), GetDriveName(originalPath));
    if (!said || said->originalPath != QDir::cleanPath(originalPath))
        return { FileOpError::NotInTrash, {} };
    return FileOpResult::Success();
}

} // namespace

FileOpResult SystemFileOperations::RestoreFromTrash(
    const QString& originalPath, const TrashedItem& item)
{
    // Only the very file the program put there comes back.
    if (const FileOpResult checked = CheckTrashedItem(originalPath, item); !checked)
        return checked;
    FileOpResult restored = MoveFile(item.file, originalPath);
    if (restored)
        ::unlink(Native(InfoFileOf(item)).constData());
    return restored;
}

FileOpResult SystemFileOperations::PurgeFromTrash(
    const QString& originalPath, const TrashedItem& item)
{
    if (const FileOpResult checked = CheckTrashedItem(originalPath, item); !checked)
        return checked;
    // The file first: an info file left alone names nothing, and file managers drop it.
    if (::unlink(Native(item.file).constData()) != 0)
        return FileOpResult::FromErrno(errno);
    ::unlink(Native(InfoFileOf(item)).constData());
    return FileOpResult::Success();
}

bool SystemDriveTypes::IsOpticalDrive(const QString& path) const
{
    const QString mountRoot = GetDriveName(path);
    const QStorageInfo storage(mountRoot);
    const QByteArray type = storage.fileSystemType().toLower();
    if (type == "iso9660" || type == "udf")
        return true;
    struct stat facts { };
    if (::stat(Native(mountRoot).constData(), &facts) != 0)
        return false;
    QFile deviceType(QStringLiteral("/sys/dev/block/%1:%2/device/type")
                         .arg(major(facts.st_dev))
                         .arg(minor(facts.st_dev)));
    if (!deviceType.open(QIODevice::ReadOnly))
        return false;
    constexpr int kScsiTypeOptical = 5;
    return deviceType.readAll().trimmed().toInt() == kScsiTypeOptical;
}

} // namespace vorn
