#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

namespace vorn {

// Keeps one running program per settings folder. Two programs on the same settings
// would each save their own tables over the other's, so a later start hands its
// arguments to the program already running and leaves.
//
// The first start holds a lock on a file in the settings folder (the system lets it
// go when the program ends, however it ends) and listens on a local socket named from
// that folder's path, in the user's own runtime folder and open to the user alone.
// Plain sockets rather than Qt's network module: loading that module's libraries
// costs a start-up more than everything this class does.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& configFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Role {
        First, // this process runs the program and hears later starts
        HandedOver, // the running program took the argument; this one may leave
        Unreachable, // another program holds the lock but did not answer in time
    };

    // Becomes the first, or hands `paths` (absolute; none to only bring the running
    // window forward) to the program that is. Waits up to `timeoutMs` for a program
    // that is still starting up or shutting down. Paths beyond what one request holds (a
    // megabyte) are left out from the end.
    Role Start(const QStringList& paths, int timeoutMs = 5000);

    // The socket's full path for a settings folder.
    static QString ServerPath(const QString& configFolder);

Q_SIGNALS:
    // A later start asked for `paths` to be opened (none: only come forward).
    void Requested(const QStringList& paths);

private:
    class Request;

    bool Listen();
    bool HandOver(const QByteArray& request, int timeoutMs);
    void Accept();
    void Answer(Request* request);

    QString lockPath_;
    QString serverPath_;
    int lockFd_ = -1;
    int serverFd_ = -1;
    QSocketNotifier* accepting_ = nullptr;
};

} // namespace vorn
