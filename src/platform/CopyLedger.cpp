#include "CopyLedger.h"

#include "FileNames.h"
#include "Leftovers.h"
#include "PosixFiles.h"

#include <QList>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

// A ledger far larger than any run's copies is no ledger.
constexpr qint64 kMaxLedgerBytes = 4 << 20;

// A temporary the ledger may name: an absolute path, without "." or ".." parts, whose
// last part is a temporary copy's name.
bool IsTemporaryPath(const QByteArray& path)
{
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    const QList<QByteArray> parts = path.split('/');
    for (const QByteArray& part : parts) {
        if (part == "." || part == "..")
            return false;
    }
    return CopyLeftoverName().match(DecodeFileName(parts.last())).hasMatch();
}

} // namespace

CopyLedger::CopyLedger(const QString& path)
    : path_(EncodeFileName(path))
    , last_(path_ + ".last")
{
    // A last ledger still there (its sweep was cut short) is swept first; this run's
    // lines then join the ledger it finds, for the next start.
    struct stat facts { };
    if (::lstat(last_.constData(), &facts) != 0)
        ::rename(path_.constData(), last_.constData());
}

bool CopyLedger::Append(char kind, const QByteArray& path)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const int fd
        = ::open(path_.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const QByteArray line = QByteArray(1, kind) + '\t' + path.toPercentEncoding("/") + '\n';
    const bool written = WriteAll(fd, line.constData(), std::size_t(line.size()))
        && (kind != '+' || ::fdatasync(fd) == 0);
    ::close(fd);
    return written;
}

bool CopyLedger::Begin(const QByteArray& path)
{
    return Append('+', path);
}

void CopyLedger::End(const QByteArray& path)
{
    Append('-', path);
}

void CopyLedger::RemoveLeftovers() const
{
    struct stat facts { };
    if (::lstat(last_.constData(), &facts) != 0)
        return;
    if (S_ISREG(facts.st_mode) && facts.st_size <= kMaxLedgerBytes) {
        const QByteArray text = ReadFileHead(DecodeFileName(last_), kMaxLedgerBytes);
        QList<QByteArray> begun;
        QSet<QByteArray> ended;
        for (const QByteArray& line : text.split('\n')) {
            if (line.size() < 3 || line[1] != '\t')
                continue;
            const QByteArray path = QByteArray::fromPercentEncoding(line.mid(2));
            if (!IsTemporaryPath(path))
                continue;
            if (line[0] == '+')
                begun << path;
            else if (line[0] == '-')
                ended << path;
        }
        for (const QByteArray& path : begun) {
            struct stat left { };
            if (!ended.contains(path) && ::lstat(path.constData(), &left) == 0
                && S_ISREG(left.st_mode))
                ::unlink(path.constData());
        }
    }
    ::unlink(last_.constData());
}

} // namespace vorn
