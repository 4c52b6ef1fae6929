#include "PosixFiles.h"

#include "FileNames.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

bool SyncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

PathKind KindOfPath(const QString& path)
{
    struct stat facts { };
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &facts) != 0)
        return PathKind::None;
    if (S_ISREG(facts.st_mode))
        return PathKind::File;
    return S_ISDIR(facts.st_mode) ? PathKind::Folder : PathKind::Other;
}

namespace {

// An open descriptor, closed however the read ends. Opened without waiting: a named
// pipe in place of a file would otherwise block the reader until some writer came.
struct OpenFile {
    explicit OpenFile(const QString& path)
        : fd(::open(EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

qint64 ReadUpTo(int fd, char* into, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

qint64 ReadWholeFile(const QString& path, QByteArray& buffer)
{
    const OpenFile file(path);
    struct stat facts { };
    if (file.fd < 0 || ::fstat(file.fd, &facts) != 0 || !S_ISREG(facts.st_mode))
        return -1;
    const qint64 length = facts.st_size;
    if (buffer.size() < length)
        buffer.resize(length);
    return ReadUpTo(file.fd, buffer.data(), length);
}

QStringList FolderEntries(const QString& folder)
{
    QStringList names;
    DIR* listing = ::opendir(EncodeFileName(folder).constData());
    if (listing == nullptr)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names << DecodeFileName(name);
    }
    ::closedir(listing);
    return names;
}

bool RemoveFile(const QString& path)
{
    return ::unlink(EncodeFileName(path).constData()) == 0;
}

QByteArray ReadFileHead(const QString& path, qint64 size)
{
    const OpenFile file(path);
    if (file.fd < 0)
        return {};
    QByteArray head(size, Qt::Uninitialized);
    head.truncate(ReadUpTo(file.fd, head.data(), size));
    return head;
}

} // namespace vorn
