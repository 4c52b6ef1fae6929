#include "SingleInstance.h"

#include "FileNames.h"
#include "Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

namespace vorn {

namespace {

// A request is one path; anything longer is not from the program.
constexpr qint64 kMaxRequest = qint64(64) * 1024;
// A later start that connects and then says nothing is let go after this long.
constexpr int kRequestTimeoutMs = 5000;
constexpr int kRetryMs = 100;
const QByteArray kTaken = QByteArrayLiteral("taken\n");

QString CanonicalFolder(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

} // namespace

SingleInstance::SingleInstance(const QString& configFolder, QObject* parent)
    : QObject(parent)
    , lock_(WithTrailingSlash(configFolder) + QStringLiteral(".vorn.lock"))
    , serverPath_(ServerPath(configFolder))
{
    QDir().mkpath(configFolder);
    // The lock is held for as long as the program runs, so age never makes it stale;
    // a lock whose process is gone is.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerPath(const QString& configFolder)
{
    const QByteArray digest = QCryptographicHash::hash(
        CanonicalFolder(configFolder).toUtf8(), QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(24);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        + QStringLiteral("/vorn-") + QString::fromLatin1(digest);
}

SingleInstance::Role SingleInstance::Start(const QString& path, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (lock_.tryLock(0)) {
            // Not hearing later starts is no reason not to run.
            Listen();
            return Role::First;
        }
        // A settings folder that cannot hold a lock cannot hold settings either; the
        // program runs and its first save says so.
        if (lock_.error() != QLockFile::LockFailedError)
            return Role::First;
        if (HandOver(path, int(std::max<qint64>(deadline.remainingTime(), kRetryMs))))
            return Role::HandedOver;
        // The program holding the lock is still starting up or shutting down.
        if (deadline.hasExpired())
            return Role::Unreachable;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::Listen()
{
    // A socket left by a program that crashed is ours to replace: we hold the lock.
    QLocalServer::removeServer(serverPath_);
    return server_.listen(serverPath_);
}

bool SingleInstance::HandOver(const QString& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverPath_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The path's exact bytes, as the file system has them: a name that is not UTF-8
    // must reach the running program as it is.
    const QByteArray bytes = EncodeFileName(path);
    QByteArray request(4, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), request.data());
    socket.write(request + bytes);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    return answer == kTaken;
}

void SingleInstance::Accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        // A request is the length of the path in four bytes (big-endian), then the path's
        // bytes (UTF-8 for a name that is).
        auto read = [this, socket] {
            if (socket->bytesAvailable() < 4)
                return;
            QByteArray head = socket->peek(4);
            const quint32 length = qFromBigEndian<quint32>(head.constData());
            if (length > kMaxRequest) {
                socket->abort();
                return;
            }
            if (socket->bytesAvailable() < 4 + qint64(length))
                return; // the rest is still on its way
            socket->skip(4);
            const QString path = DecodeFileName(socket->read(length));
            socket->write(kTaken);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT Requested(path);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

} // namespace vorn
