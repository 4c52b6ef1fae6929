#include "SingleInstance.h"

#include "FileNames.h"
#include "HandOverRequest.h"
#include "Paths.h"
#include "PosixFiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorn {

namespace {

// A later start that connects and then says nothing is let go after this long.
constexpr int kRequestTimeoutMs = 5000;
constexpr int kRetryMs = 100;
const QByteArray kTaken = QByteArrayLiteral("taken\n");

QString CanonicalFolder(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// The socket address of `path`, or nothing when the path does not fit in one.
std::optional<sockaddr_un> SocketAddress(const QString& path)
{
    const QByteArray bytes = EncodeFileName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

// Waits for `events` on `fd` until `deadline`; false when the time ran out or the
// socket failed.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd watched { fd, events, 0 };
        const int ready = ::poll(&watched, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready > 0)
            return (watched.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

// One later start's connection, until it has said what it wants or its time is up.
class SingleInstance::Request final : public QObject {
public:
    Request(int fd, QObject* parent)
        : QObject(parent)
        , fd_(fd)
        , readable_(fd, QSocketNotifier::Read, this)
    {
        QTimer::singleShot(kRequestTimeoutMs, this, &QObject::deleteLater);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    QSocketNotifier& Readable() { return readable_; }

    // Reads what has arrived. The paths, once they have all come; nothing while more is
    // on its way; and `broken` set when the connection ended early or is not the program.
    std::optional<QStringList> Read(bool& broken)
    {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(fd_.fd, chunk, sizeof chunk);
            if (got > 0) {
                received_.append(chunk, got);
                // No request is longer: this is not the program.
                if (received_.size() > qsizetype(4 + kMaxHandOverBody)) {
                    broken = true;
                    return std::nullopt;
                }
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            // The other side closed, or failed: whatever came is all there is.
            broken = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        HandOverRead read = ReadHandOverRequest(received_);
        switch (read.Is) {
        case HandOverRead::State::Incomplete: return std::nullopt;
        case HandOverRead::State::Broken: broken = true; return std::nullopt;
        case HandOverRead::State::Complete: broken = false; return std::move(read.Paths);
        }
        return std::nullopt;
    }

    void Reply() const
    {
        // Six bytes into a fresh local socket never block; a later start that has gone
        // meanwhile misses them and nothing else.
        [[maybe_unused]] const ssize_t sent
            = ::send(fd_.fd, kTaken.constData(), std::size_t(kTaken.size()), MSG_NOSIGNAL);
    }

private:
    Descriptor fd_;
    QSocketNotifier readable_;
    QByteArray received_;
};

SingleInstance::SingleInstance(const QString& configFolder, QObject* parent)
    : QObject(parent)
    , lockPath_(WithTrailingSlash(configFolder) + QStringLiteral(".vorn.lock"))
    , serverPath_(ServerPath(configFolder))
{
    QDir().mkpath(configFolder);
}

SingleInstance::~SingleInstance()
{
    if (serverFd_ >= 0) {
        // The socket goes before the lock, so that whoever takes the lock next finds
        // no socket of ours to connect to.
        ::unlink(EncodeFileName(serverPath_).constData());
        ::close(serverFd_);
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::ServerPath(const QString& configFolder)
{
    const QByteArray digest = QCryptographicHash::hash(
        CanonicalFolder(configFolder).toUtf8(), QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(24);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QStringLiteral("/vorn-") + QString::fromLatin1(digest);
}

SingleInstance::Role SingleInstance::Start(const QStringList& paths, int timeoutMs)
{
    // The lock file is the program's own; one planted as a link is not followed.
    lockFd_ = ::open(EncodeFileName(lockPath_).constData(),
        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // A settings folder that cannot hold a lock cannot hold settings either; the
    // program runs and its first save says so.
    if (lockFd_ < 0)
        return Role::First;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
            // Not hearing later starts is no reason not to run.
            Listen();
            return Role::First;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Role::First;
        if (HandOver(EncodeHandOverRequest(paths),
                int(std::max<qint64>(deadline.remainingTime(), kRetryMs))))
            return Role::HandedOver;
        // The program holding the lock is still starting up or shutting down.
        if (deadline.hasExpired())
            return Role::Unreachable;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::Listen()
{
    const std::optional<sockaddr_un> address = SocketAddress(serverPath_);
    if (!address)
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket left by a program that crashed is ours to replace: we hold the lock.
    ::unlink(address->sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0
        || ::chmod(address->sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    serverFd_ = fd;
    accepting_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(accepting_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

bool SingleInstance::HandOver(const QByteArray& request, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const std::optional<sockaddr_un> address = SocketAddress(serverPath_);
    if (!address)
        return false;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0)
        return false;
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        // A listener whose queue is full takes the connection once it has room.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        if (!WaitFor(socket.fd, POLLOUT, deadline)
            || ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t done = ::send(socket.fd, request.constData() + sent,
            std::size_t(request.size() - sent), MSG_NOSIGNAL);
        if (done > 0)
            sent += done;
        else if (done < 0 && errno == EINTR)
            continue;
        else if (done < 0 && errno == EAGAIN && WaitFor(socket.fd, POLLOUT, deadline))
            continue;
        else
            return false;
    }
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kTaken.size()) {
        if (!WaitFor(socket.fd, POLLIN, deadline))
            return false;
        char chunk[16];
        const ssize_t got = ::read(socket.fd, chunk, sizeof chunk);
        if (got > 0)
            answer.append(chunk, got);
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
    return answer == kTaken;
}

void SingleInstance::Accept()
{
    for (;;) {
        const int fd = ::accept4(serverFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return; // none waiting, or one that gave up on its way in
        auto* request = new Request(fd, this);
        connect(&request->Readable(), &QSocketNotifier::activated, this,
            [this, request] { Answer(request); });
    }
}

void SingleInstance::Answer(Request* request)
{
    bool broken = false;
    const std::optional<QStringList> paths = request->Read(broken);
    if (!paths && !broken)
        return; // the rest is still on its way
    request->Readable().setEnabled(false);
    request->deleteLater();
    if (!paths)
        return;
    request->Reply();
    Q_EMIT Requested(*paths);
}

} // namespace vorn
