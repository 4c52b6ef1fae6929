#include "AtomicFile.h"

#include "PosixFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

FileWriteResult Failure(int error)
{
    return { false, QString::fromLocal8Bit(std::strerror(error)) };
}

// The mode a new file gets: the old file's when it is replaced, otherwise what the
// user's umask allows. The program is single-threaded, so reading the umask by
// setting it is safe here.
mode_t ModeFor(const QByteArray& target)
{
    struct stat old { };
    if (::stat(target.constData(), &old) == 0)
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temporary = QFile::encodeName(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Failure(errno);

    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return Failure(error);
    };
    if (::fchmod(fd, ModeFor(target)) != 0)
        return abandon(errno);
    if (!WriteAll(fd, bytes.constData(), std::size_t(bytes.size())))
        return abandon(errno);
    if (::fdatasync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Failure(error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Failure(error);
    }
    if (!SyncFolder(folder))
        return Failure(errno);
    return { true, {} };
}

} // namespace vorn
