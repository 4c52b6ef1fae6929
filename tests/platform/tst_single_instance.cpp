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
        connected_
            = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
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
    // paths over, with their exact bytes, and nothing reaches the window but those.
    void aLaterStartGetsThroughWhateverCameBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("connects and says nothing") << QByteArray() << false;
        QTest::newRow("a length beyond any path") << Announcing(0xFFFFFFFFu) << false;
        QTest::newRow("a length just beyond a request")
            << Announcing(1024 * 1024 + 1, QByteArray(70000, 'a')) << false;
        QTest::newRow("more than its length said") << Announcing(2, "/abcdef") << false;
        QTest::newRow("half a request, then gone") << Announcing(100, "/abc") << true;
        QTest::newRow("a few bytes, then gone") << QByteArray("ab") << true;
    }

    void aLaterStartGetsThroughWhateverCameBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hangUp);
        Sandbox settings;
        SingleInstance first(settings.Path());
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        QSignalSpy requested(&first, &SingleInstance::Requested);
        Stranger stranger(SingleInstance::ServerPath(settings.Path()), bytes, hangUp);
        QVERIFY(stranger.Connected());
        QTest::qWait(50); // the running program sees the stranger first

        // The later start waits for its answer, so it runs beside the first's loop.
        const QStringList paths { DecodeFileName("/photos/caf\xe9"), "/photos/b c.jpg" };
        QCOMPARE(HandOver(settings, paths), SingleInstance::Role::HandedOver);
        QCOMPARE(requested.size(), 1);
        const auto handed = requested.at(0).at(0).toStringList();
        QCOMPARE(handed, paths);
        QCOMPARE(EncodeFileName(handed.at(0)), QByteArray("/photos/caf\xe9"));
    }

    // What a request holds: the paths in their order, the empty ones left out; none
    // only brings the window forward; a selection larger than a request loses its
    // last paths, never its first.
    void theRequestCarriesThePathsInOrder_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("arrived");
        QTest::newRow("none") << QStringList {} << QStringList {};
        QTest::newRow("only an empty one") << QStringList { "" } << QStringList {};
        QTest::newRow("empty ones between")
            << QStringList { "/a", "", "/b" } << QStringList { "/a", "/b" };
        // A request's body holds a megabyte: the paths and a byte between each two.
        QStringList many;
        qsizetype fitting = 0;
        for (qsizetype i = 0, size = -1; i < 20000; ++i) {
            many << QStringLiteral("/photos/%1/%2.jpg").arg(QString(60, u'x')).arg(i);
            size += many.last().size() + 1;
            if (size <= 1024 * 1024)
                fitting = i + 1;
        }
        QTest::newRow("more than a request holds") << many << many.mid(0, fitting);
    }

    void theRequestCarriesThePathsInOrder()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, arrived);
        Sandbox settings;
        SingleInstance first(settings.Path());
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        QSignalSpy requested(&first, &SingleInstance::Requested);
        QCOMPARE(HandOver(settings, sent), SingleInstance::Role::HandedOver);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toStringList(), arrived);
    }

    // A running program of an earlier version, which takes one path, and a later
    // start of one: the request is the same for the first path.
    void oneRequestFramingForOnePath()
    {
        Sandbox settings;
        SingleInstance first(settings.Path());
        QCOMPARE(first.Start({}), SingleInstance::Role::First);
        QSignalSpy requested(&first, &SingleInstance::Requested);
        Stranger earlier(
            SingleInstance::ServerPath(settings.Path()), Announcing(7, "/photos"), false);
        QVERIFY(earlier.Connected());
        QVERIFY(requested.wait(3000));
        QCOMPARE(requested.at(0).at(0).toStringList(), QStringList { "/photos" });
    }

    // Once the first has gone, however it went, the next start is the first again.
    void theLockGoesWithTheProgram()
    {
        Sandbox settings;
        {
            SingleInstance first(settings.Path());
            QCOMPARE(first.Start({}), SingleInstance::Role::First);
        }
        SingleInstance next(settings.Path());
        QCOMPARE(next.Start({}, 200), SingleInstance::Role::First);
    }

private:
    // A later start on `settings`, beside the first's loop, which must answer it.
    static SingleInstance::Role HandOver(const Sandbox& settings, const QStringList& paths)
    {
        auto later = std::async(std::launch::async, [&] {
            SingleInstance second(settings.Path());
            return second.Start(paths, 3000);
        });
        if (!QTest::qWaitFor(
                [&] {
                    return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                },
                5000))
            later.wait();
        return later.get();
    }

    Sandbox runtime_;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
