/*
 * Finds a file again after it has gone to a trash and checks that a trashed item may go back where
 * it came from. TrashFoldersFor lists the trash folders that pass the ownership checks, and both
 * FindTrashedItem and IsTrashedFrom go through that list. A file is recognised by its stamp rather
 * than its name, since a trash may have renamed it. Nothing on disk is changed here.
 */
#include "TrashCan.h"

#include "FileNames.h"
#include "FileSystem.h"
#include "PosixFiles.h"

#include <QDir>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

const QString kFiles = QStringLiteral("/files/");
const QString kInfo = QStringLiteral("/info/");

// lstat looks at the path itself, so a link to a folder fails S_ISDIR even when its target belongs
// to the user.
bool IsOwnRealFolder(const QString& path)
{
    struct stat facts { };
    return ::lstat(EncodeFileName(path).constData(), &facts) == 0 && S_ISDIR(facts.st_mode)
        && facts.st_uid == ::getuid();
}

bool IsSharedTrashTop(const QString& path)
{
    struct stat facts { };
    return ::lstat(EncodeFileName(path).constData(), &facts) == 0 && S_ISDIR(facts.st_mode)
        && (facts.st_mode & S_ISVTX) != 0;
}

QString HomeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Trash");
}

// A files/ folder that does not exist gives false, so such a trash is passed over like one on
// another volume.
bool SameDevice(const QString& folder, quint64 device)
{
    struct stat facts { };
    return ::lstat(EncodeFileName(folder).constData(), &facts) == 0 && S_ISDIR(facts.st_mode)
        && quint64(facts.st_dev) == device;
}

bool Matches(const struct stat& facts, const FileStamp& stamp)
{
    // The time is compared in whole nanoseconds: 5 s and 20 ns give 5'000'000'020.
    return S_ISREG(facts.st_mode) && quint64(facts.st_dev) == stamp.identity.device
        && quint64(facts.st_ino) == stamp.identity.inode && qint64(facts.st_size) == stamp.size
        && qint64(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec == stamp.modifiedNs;
}

// The entry of `files` (a trash's files/ folder) that is the file `stamp` names: first
// under the name the file had, as a trash gives it when it is free, then any.
std::optional<QString> EntryWithStamp(
    const QString& files, const QString& name, const FileStamp& stamp)
{
    const QByteArray folder = EncodeFileName(files);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat facts { };
    std::optional<QString> found;
    // The stamp decides even under the original name, because an earlier item may already hold it;
    // the listing then looks for the name the trash gave instead.
    if (::fstatat(fd, EncodeFileName(name).constData(), &facts, AT_SYMLINK_NOFOLLOW) == 0
        && Matches(facts, stamp)) {
        found = name;
    } else if (DIR* listing = ::fdopendir(::dup(fd))) {
        // The listing owns the duplicate descriptor, which closedir closes, so fd stays open for
        // the fstatat calls. The entries "." and ".." cannot match, as Matches takes regular files
        // only.
        while (const dirent* entry = ::readdir(listing)) {
            if (::fstatat(fd, entry->d_name, &facts, AT_SYMLINK_NOFOLLOW) == 0
                && Matches(facts, stamp)) {
                found = DecodeFileName(QByteArrayView(entry->d_name));
                break;
            }
        }
        ::closedir(listing);
    }
    ::close(fd);
    return found;
}

} // namespace

QStringList TrashFoldersFor(const QString& path)
{
    QStringList folders;
    const QString home = HomeTrash();
    if (IsOwnRealFolder(home))
        folders << home;
    QString top = GetDriveName(path);
    // A top of "/" becomes empty, so the path below is "/.Trash" and not "//.Trash".
    if (top.endsWith(u'/'))
        top.chop(1);
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    if (IsSharedTrashTop(shared) && IsOwnRealFolder(shared + u'/' + uid))
        folders << shared + u'/' + uid;
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    if (IsOwnRealFolder(own))
        folders << own;
    folders.removeDuplicates();
    return folders;
}

std::optional<TrashedItem> FindTrashedItem(const QString& path, const FileStamp& before)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    for (const QString& trash : TrashFoldersFor(path)) {
        // A trash takes files of its own volume only; the others need no listing.
        if (!SameDevice(trash + kFiles, before.identity.device))
            continue;
        if (const std::optional<QString> entry = EntryWithStamp(trash + kFiles, name, before))
            return TrashedItem { trash + kFiles + *entry, before };
    }
    return std::nullopt;
}

bool IsTrashedFrom(const TrashedItem& item, const QString& originalPath)
{
    // The last "/files/" is the trash's own, since a folder above the trash may also be called
    // files. A result of -1 (no such part) or 0 (no folder before it) is refused.
    const qsizetype cut = item.file.lastIndexOf(kFiles);
    if (cut <= 0 || !IsNameWithinFolder(item.file.mid(cut + kFiles.size())))
        return false;
    return TrashFoldersFor(originalPath).contains(item.file.left(cut));
}

QString InfoFileOf(const TrashedItem& item)
{
    // The item's path must contain "/files/", as the paths built by FindTrashedItem do.
    // "/v/.Trash-1000/files/a.png" gives "/v/.Trash-1000/info/a.png.trashinfo".
    const qsizetype cut = item.file.lastIndexOf(kFiles);
    return item.file.left(cut) + kInfo + item.file.mid(cut + kFiles.size())
        + QStringLiteral(".trashinfo");
}

} // namespace vorn
