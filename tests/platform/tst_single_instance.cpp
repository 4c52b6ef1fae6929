#include "platform/FileNames.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A client that is not the program: it connects to the running program's socket and
// sends `bytes`, then stays connected or hangs up.
class Stranger {
public:
    Stranger(const QString& socketPath, const QByteArray& bytes, bool hangUp)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = EncodeFileName(socketPath);
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && ::send(fd_, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL)
                == ssize_t(bytes.size());
        if (hangUp) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    Stranger(const Stranger&) = delete;
    Stranger& operator=(const Stranger&) = delete;
    ~Stranger()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Connected() const { return connected_; }

private:
    int fd_;
    bool connected_ = false;
};

QByteArray Announcing(quint32 length, const QByteArray& bytes = {})
{
    QByteArray request(4, '\0');
    qToBigEndian<quint32>(length, request.data());
    return request + bytes;
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The sockets go into a runtime folder of the test's own.
        ::chmod(QFile::encodeName(runtime_.Path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.Path()));
    }

    // Whatever another program sends the running one, a later start still hands its
    // path over, with its exact bytes, and nothing reaches the window but that path.
    void aLaterStartGetsThroughWhateverCameBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("connects and says nothing") << QByteArray() << false;
        QTest::newRow("a length beyond any path") << Announcing(0xFFFFFFFFu) << false;
        QTest::newRow("half a request, then gone") << Announcing(100, "/abc") << true;
        QTest::newRow("a few bytes, then gone") << QByteArray("ab") << true;
    }

    void aLaterStartGetsThroughWhateverCameBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hangUp);
        Sandbox settings;
        SingleInstance first(settings.Path());
        QCOMPARE(first.Start(QString()), SingleInstance::Role::First);
        QSignalSpy requested(&first, &SingleInstance::Requested);
        Stranger stranger(SingleInstance::ServerPath(settings.Path()), bytes, hangUp);
        QVERIFY(stranger.Connected());
        QTest::qWait(50); // the running program sees the stranger first

        // The later start waits for its answer, so it runs beside the first's loop.
        const QString path = DecodeFileName("/photos/caf\xe9");
        auto later = std::async(std::launch::async, [&] {
            SingleInstance second(settings.Path());
            return second.Start(path, 3000);
        });
        QVERIFY(QTest::qWaitFor(
            [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            5000));
        QCOMPARE(later.get(), SingleInstance::Role::HandedOver);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(EncodeFileName(requested.at(0).at(0).toString()), QByteArray("/photos/caf\xe9"));
    }

    // Once the first has gone, however it went, the next start is the first again.
    void theLockGoesWithTheProgram()
    {
        Sandbox settings;
        {
            SingleInstance first(settings.Path());
            QCOMPARE(first.Start(QString()), SingleInstance::Role::First);
        }
        SingleInstance next(settings.Path());
        QCOMPARE(next.Start(QString(), 200), SingleInstance::Role::First);
    }

private:
    Sandbox runtime_;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
