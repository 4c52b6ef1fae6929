#include "AtomicFile.h"

#include "FileNames.h"
#include "PosixFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorn {

namespace {

FileWriteResult Failure(const QString& path, int error)
{
    return { false, false, path, QString::fromLocal8Bit(std::strerror(error)) };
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

// Writes `bytes` to a new file beside `target` and flushes it to the disk; its name
// comes back in `temporary`. Returns 0, or the error, with nothing left behind.
int WriteTemporary(const QByteArray& target, const QByteArray& bytes, QByteArray& temporary)
{
    const QFileInfo info(DecodeFileName(target));
    temporary = EncodeFileName(
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const mode_t mode = ModeFor(target);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        temporary.clear();
        return errno;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes.constData(), std::size_t(bytes.size()))
        || ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        temporary.clear();
    }
    return error;
}

// One file on its way in: where it goes, the flushed file that holds its new contents
// until it is published, and where its old contents are kept meanwhile (empty when it
// had none, or when it goes in alone and needs none).
struct Pending {
    QString path;
    QByteArray target;
    QByteArray folder;
    QByteArray temporary;
    QByteArray kept;
};

// Keeps the old contents of the target beside it until every file is in: a hard link
// costs neither time nor space; a file system without links gets a flushed copy.
int KeepOldContents(Pending& file)
{
    struct stat old { };
    if (::lstat(file.target.constData(), &old) != 0)
        return errno == ENOENT ? 0 : errno;
    const QByteArray link = file.temporary + ".old";
    if (::link(file.target.constData(), link.constData()) == 0) {
        file.kept = link;
        return 0;
    }
    QFile source(DecodeFileName(file.target));
    if (!source.open(QIODevice::ReadOnly))
        return EIO;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return EIO;
    return WriteTemporary(file.target, bytes, file.kept);
}

// Where a file's new contents go: a settings file that is a symbolic link (kept with
// the user's other settings, say) is written through to the file it points to, rather
// than replaced by a file of its own.
QString WrittenPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

PublishCalls PublishCalls::System()
{
    return { [](const char* from, const char* to) { return std::rename(from, to); },
        [](const QByteArray& folder) { return SyncFolder(folder); } };
}

FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    return WriteFilesTogether({ { path, bytes } });
}

FileWriteResult WriteFilesTogether(const QList<FileContents>& files, const PublishCalls& calls)
{
    std::vector<Pending> pending;
    // Removes whatever is left of the files that did not go in.
    auto discard = [&pending] {
        for (const Pending& file : pending) {
            if (!file.temporary.isEmpty())
                ::unlink(file.temporary.constData());
            if (!file.kept.isEmpty())
                ::unlink(file.kept.constData());
        }
    };

    for (const FileContents& file : files) {
        const QFileInfo info(WrittenPath(file.path));
        Pending next { file.path, EncodeFileName(info.absoluteFilePath()),
            EncodeFileName(info.absolutePath()), {}, {} };
        if (const int error = WriteTemporary(next.target, file.bytes, next.temporary)) {
            discard();
            return Failure(file.path, error);
        }
        pending.push_back(next);
    }
    if (pending.size() > 1) {
        for (Pending& file : pending) {
            if (const int error = KeepOldContents(file)) {
                discard();
                return Failure(file.path, error);
            }
        }
    }

    for (std::size_t i = 0; i < pending.size(); ++i) {
        Pending& file = pending[i];
        if (calls.rename(file.temporary.constData(), file.target.constData()) != 0) {
            const int error = errno;
            // Those already in go back to their old contents, the last first.
            for (std::size_t j = i; j-- > 0;) {
                Pending& published = pending[j];
                if (published.kept.isEmpty())
                    ::unlink(published.target.constData());
                else if (calls.rename(published.kept.constData(), published.target.constData())
                    == 0)
                    published.kept.clear();
            }
            discard();
            return Failure(file.path, error);
        }
        file.temporary.clear();
    }
    discard();

    // The new files stand now, whatever the flush says; a failed flush only means that
    // a crash could still take them back.
    std::set<QByteArray> flushed;
    for (const Pending& file : pending) {
        if (!flushed.insert(file.folder).second)
            continue;
        if (!calls.syncFolder(file.folder))
            return { true, false, file.path, QString::fromLocal8Bit(std::strerror(errno)) };
    }
    return { true, true, {}, {} };
}

} // namespace vorn
