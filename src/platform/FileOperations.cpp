#include "FileOperations.h"

#include "FileSystem.h"
#include "PosixFiles.h"

#include <QFile>
#include <QFileInfo>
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
    return QFile::encodeName(path);
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// Closes a descriptor whatever happens to the rest of the function.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value)
        : fd(value)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Release()
    {
        const int value = fd;
        fd = -1;
        return value;
    }
};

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

// Copies the open file into a new temporary file in `folder`, created exclusively,
// with the source's permissions and times, flushed to the disk. Returns its path, or
// empty with `*error` set; nothing is left behind on failure.
QByteArray CopyToTemporary(
    int source, const struct stat& facts, const QByteArray& folder, int* error)
{
    QByteArray temporary = folder + "/.vorn-copy-XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.fd < 0) {
        *error = errno;
        return {};
    }
    auto fail = [&] {
        *error = errno;
        ::close(out.Release());
        ::unlink(temporary.constData());
        return QByteArray();
    };

    std::array<char, 1 << 20> buffer {};
    for (;;) {
        const ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail();
        if (n == 0)
            break;
        if (!WriteAll(out.fd, buffer.data(), std::size_t(n)))
            return fail();
    }
    const std::array<timespec, 2> times { facts.st_atim, facts.st_mtim };
    if (::fchmod(out.fd, facts.st_mode & 07777) != 0 || ::futimens(out.fd, times.data()) != 0
        || ::fsync(out.fd) != 0)
        return fail();
    if (::close(out.Release()) != 0) {
        *error = errno;
        ::unlink(temporary.constData());
        return {};
    }
    return temporary;
}

FileOpResult OpenSource(const QByteArray& path, int* fd, struct stat* facts)
{
    *fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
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

// Copies `source` to a new file at `target` that did not exist (or replaces it when
// `replace`), through a temporary file in the target's folder.
FileOpResult CopyThroughTemporary(const QByteArray& source, const QByteArray& target, bool replace)
{
    int fd = -1;
    struct stat facts { };
    if (FileOpResult opened = OpenSource(source, &fd, &facts); !opened)
        return opened;
    Descriptor in(fd);

    int error = 0;
    const QByteArray folder = FolderOf(target);
    const QByteArray temporary = CopyToTemporary(in.fd, facts, folder, &error);
    if (temporary.isEmpty())
        return TargetFolderMissing(target, error);

    if (replace) {
        if (::rename(temporary.constData(), target.constData()) != 0) {
            error = errno;
            ::unlink(temporary.constData());
            return FileOpResult::FromErrno(error);
        }
    } else {
        const Publish published = RenameWithoutReplacing(temporary, target, &error);
        if (published != Publish::Done) {
            ::unlink(temporary.constData());
            return FileOpResult::FromErrno(published == Publish::Exists ? EEXIST : error);
        }
    }
    SyncFolder(folder);
    return FileOpResult::Success();
}

} // namespace

FileOpResult SystemFileOperations::CopyFile(
    const QString& source, const QString& target, bool replace)
{
    return CopyThroughTemporary(Native(source), Native(target), replace);
}

FileOpResult SystemFileOperations::MoveFile(const QString& source, const QString& target)
{
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    struct stat facts { };
    if (::stat(from.constData(), &facts) != 0)
        return FileOpResult::FromErrno(errno);
    if (!S_ISREG(facts.st_mode))
        return FileOpResult::FromErrno(EINVAL);

    int error = 0;
    const Publish renamed = RenameWithoutReplacing(from, to, &error);
    if (renamed == Publish::Done) {
        SyncFolder(FolderOf(to));
        SyncFolder(FolderOf(from));
        return FileOpResult::Success();
    }
    if (renamed == Publish::Exists)
        return FileOpResult::FromErrno(EEXIST);
    if (renamed == Publish::Failed && error != EXDEV)
        return TargetFolderMissing(to, error);

    // Another file system (or one without hard links): copy, publish, and only then
    // remove the source. If removing it fails, the copy goes again, so the user is
    // left with exactly the one picture they had.
    if (FileOpResult copied = CopyThroughTemporary(from, to, false); !copied)
        return copied;
    if (::unlink(from.constData()) != 0) {
        error = errno;
        ::unlink(to.constData());
        SyncFolder(FolderOf(to));
        return FileOpResult::FromErrno(error);
    }
    SyncFolder(FolderOf(from));
    return FileOpResult::Success();
}

FileOpResult SystemFileOperations::TrashFile(const QString& path)
{
    // Qt's QFile::moveToTrash is not used: in Qt 6.4 it "trashes" into the working
    // directory and reports success when ~/.local/share does not exist. GIO follows
    // the trash specification (home trash, or the volume's .Trash-$uid, with the info
    // file written before the move).
    GFile* file = g_file_new_for_path(Native(path).constData());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return FileOpResult::Success();

    FileOpResult result { FileOpError::Other, QString::fromUtf8(error->message) };
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND: result.error = FileOpError::SourceMissing; break;
        case G_IO_ERROR_PERMISSION_DENIED: result.error = FileOpError::AccessDenied; break;
        case G_IO_ERROR_NO_SPACE: result.error = FileOpError::DiskFull; break;
        case G_IO_ERROR_READ_ONLY: result.error = FileOpError::ReadOnlyDrive; break;
        case G_IO_ERROR_NOT_SUPPORTED: result.error = FileOpError::TrashUnavailable; break;
        default: break;
        }
    }
    g_error_free(error);
    return result;
}

FileOpResult SystemFileOperations::RemoveFile(const QString& path)
{
    const QByteArray native = Native(path);
    if (::unlink(native.constData()) != 0)
        return FileOpResult::FromErrno(errno);
    SyncFolder(FolderOf(native));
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
