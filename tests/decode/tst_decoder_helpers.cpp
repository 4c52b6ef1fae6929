#include "browse/Navigation.h"
#include "decode/DecoderPool.h"
#include "decode/DecoderProcess.h"
#include "decode/DecoderProtocol.h"
#include "decode/PictureLimits.h"
#include "sort/SortingFixture.h"
#include "support/TestPictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;
using namespace std::chrono_literals;

namespace {

// A folder of good pictures around one file that a hostile plug-in reads, with that
// plug-in installed: a.jpg, b.hst, c.jpg.
struct Hostile : Sorting {
    explicit Hostile(const char* plugin)
        : Sorting({ "a.jpg", "c.jpg" })
    {
        base.MakeFolder("dll");
        QFile::copy(
            QStringLiteral(VORN_HOSTILE_PLUGINS) + plugin, base.FilePath("dll/hostile.spi"));
        browser.LoadPlugins(QStringLiteral(VORN_PLUGIN_CHECK));
        base.Write("src/b.hst", base.FilePath("secret.txt").toUtf8());
        base.Write("secret.txt", "the user's private notes");
        browser.SetDecodeDeadlines(1000ms, 1500ms);
        browser.OpenSourceFolder(source);
        browser.WaitForPicture();
    }

    QString Notice() const { return browser.Display().Notice(); }
    DecoderPool::Counts Counts() { return browser.Pipeline().Decoders()->WorkCounts(); }

    Navigation navigation { context, browser, window };
};

// The files a process holds open, as the links /proc shows.
QStringList OpenFiles(int pid)
{
    QStringList targets;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(folder).entryList(QDir::Files | QDir::System))
        targets << QFile::symLinkTarget(folder + QLatin1Char('/') + fd);
    return targets;
}

QString StatusLine(int pid, const QString& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field.toLatin1() + ':'))
            return QString::fromLatin1(line.mid(field.size() + 1)).trimmed();
    }
    return {};
}

// The address-space limit of a process in bytes, 0 for none.
qint64 AddressSpaceLimit(int pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (line.startsWith("Max address space")) {
            const QList<QByteArray> words = line.simplified().split(' ');
            return words.size() > 3 && words[3] != "unlimited" ? words[3].toLongLong() : 0;
        }
    }
    return -1;
}

qint64 AvailableMemory()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:"))
            return line.simplified().split(' ').value(1).toLongLong() * 1024;
    }
    return 0;
}

} // namespace

// A plug-in that crashes or hangs on one picture costs that picture alone: the view says
// why, the file stays current and can be sorted away, the pictures around it show, and
// the file is not decoded again in this run.
class DecoderHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCrashOrAHangCostsOnlyItsPicture_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crash") << "hostile_crash.spi"
                               << "(読み込み中にエラーが発生しました)";
        QTest::newRow("hang") << "hostile_hang.spi"
                              << "(読み込みに時間がかかりすぎました)";
        QTest::newRow("socket") << "hostile_socket.spi"
                                << "(読み込み中にエラーが発生しました)";
    }
    void aCrashOrAHangCostsOnlyItsPicture()
    {
        QFETCH(QString, plugin);
        QFETCH(QString, reason);
        Hostile h(qPrintable(plugin));
        QCOMPARE(h.Current(), QStringLiteral("a.jpg"));
        QVERIFY(!h.browser.Picture1().IsEmpty());

        h.navigation.ShowNextImage();
        QCOMPARE(h.Current(), QStringLiteral("b.hst"));
        QVERIFY(h.browser.WaitForPicture(10000));
        QVERIFY(h.browser.Picture1().IsEmpty());
        QCOMPARE(h.Notice(), QStringLiteral("この画像は表示できません\nb.hst\n") + reason);
        QVERIFY(h.context.State.PictureLoaded);

        h.navigation.ShowNextImage();
        QVERIFY(h.browser.WaitForPicture(10000));
        QCOMPARE(h.Current(), QStringLiteral("c.jpg"));
        QVERIFY(!h.browser.Picture1().IsEmpty());

        // Back on it: known already, shown at once, decoded no more.
        h.browser.Pipeline().WaitUntilIdle();
        const int started = h.Counts().Started;
        h.navigation.ShowPreviousImage();
        QVERIFY(!h.browser.IsWaitingForPicture());
        QVERIFY(h.Notice().endsWith(reason));
        QCOMPARE(h.Counts().Started, started);

        // A file that cannot be shown is still a file to sort.
        h.transfer.TransferCurrentImage(0);
        QVERIFY(QFile::exists(h.destination + "/b.hst"));
        QCOMPARE(h.list.ImageCount(), 2);
        QVERIFY(h.browser.WaitForPicture(10000));
        QVERIFY(!h.browser.Picture1().IsEmpty());
    }

    // A hanging decode that nobody wants any more ends at once: the next picture does
    // not wait for it.
    void aDecodeNobodyWantsIsEnded()
    {
        Hostile h("hostile_hang.spi");
        h.browser.SetDecodeDeadlines(60s, 60s);
        h.navigation.ShowNextImage(); // b.hst hangs its helper
        QVERIFY(h.browser.IsWaitingForPicture());
        QTest::qWait(100);
        h.navigation.ShowNextImage();
        QVERIFY(h.browser.WaitForPicture(5000));
        QCOMPARE(h.Current(), QStringLiteral("c.jpg"));
        QVERIFY(!h.browser.Picture1().IsEmpty());
        QTRY_VERIFY(h.Counts().Killed >= 1);
    }

    // The helper can read the picture it was handed and nothing else: a plug-in that
    // opens another file by its path finds nothing there, and one that answers its own
    // thread's open through the filter's listener (letting it through to the kernel)
    // finds no listener to use: the file is neither read nor created.
    void aHelperCannotOpenFilesByPath_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::newRow("by path") << "hostile_peek.spi";
        QTest::newRow("answering itself") << "hostile_escape.spi";
    }
    void aHelperCannotOpenFilesByPath()
    {
        QFETCH(QString, plugin);
        Hostile h(qPrintable(plugin));
        h.navigation.ShowNextImage();
        QVERIFY(h.browser.WaitForPicture(10000));
        QCOMPARE(h.browser.Picture1().Width(), 1);
        QCOMPARE(h.browser.Picture1().Image().pixel(0, 0), qRgb(0, 255, 0));
        QVERIFY(!QFile::exists(h.base.FilePath("secret.txt.created")));
    }

    // A helper says in its hello what confines it: the filter, the window answering its
    // names, and Landlock wherever the kernel has it. It keeps no notification
    // listener, and what it writes goes nowhere the user reads.
    void aHelperSaysWhatConfinesIt()
    {
        const long abi
            = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
        DecoderProcess helper(QStringLiteral(VORN_DECODER), {});
        QVERIFY(helper.Start());
        QTRY_VERIFY_WITH_TIMEOUT(helper.IsReady(), 10000);
        const std::uint32_t walls = decoding::kWallFilter | decoding::kWallNamesAnswered
            | (abi >= 1 ? decoding::kWallLandlock : 0);
        QCOMPARE(helper.Walls(), walls);
        QVERIFY(helper.AnswersNames());
        QCOMPARE(StatusLine(helper.Pid(), QStringLiteral("Seccomp")), QStringLiteral("2"));
        QCOMPARE(StatusLine(helper.Pid(), QStringLiteral("NoNewPrivs")), QStringLiteral("1"));
        const QStringList files = OpenFiles(helper.Pid());
        QVERIFY2(!files.contains(QStringLiteral("anon_inode:seccomp notify")),
            qPrintable(files.join(QLatin1Char(' '))));
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/1").arg(helper.Pid())),
            QStringLiteral("/dev/null"));
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/2").arg(helper.Pid())),
            QStringLiteral("/dev/null"));
    }

    // The helpers of a pool share the memory free: five of them at their limits stay
    // within it, unless each is held at the floor that still decodes the largest
    // picture the program shows.
    void theHelpersShareTheFreeMemory()
    {
        const qint64 available = AvailableMemory();
        DecoderProcess helper(
            QStringLiteral(VORN_DECODER), { QStringLiteral("--helpers"), QStringLiteral("5") });
        QVERIFY(helper.Start());
        QTRY_VERIFY_WITH_TIMEOUT(helper.IsReady(), 10000);
        const qint64 limit = AddressSpaceLimit(helper.Pid());
        if (limit == 0)
            QSKIP("no address-space limit in this build (AddressSanitizer)");
        const qint64 floor
            = std::min(MaxPicturePixels() * 8 + (qint64(512) << 20), qint64(6) << 30);
        QVERIFY2(limit >= floor, qPrintable(QString::number(limit)));
        // Other programs' memory comes and goes meanwhile: a tenth either way.
        QVERIFY2(limit == floor || limit * 5 <= available * 11 / 10,
            qPrintable(QStringLiteral("%1 of %2").arg(limit).arg(available)));
    }

    // A plug-in that starts a thread while it is loaded stops the helper before it
    // decodes anything, with an exit that says why; the thread never gets to open the
    // file it meant to.
    void aThreadStartedWhileLoadingStopsTheHelper()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("written-later"));
        qputenv("VORN_HOSTILE_TARGET", target.toUtf8());
        DecoderProcess helper(QStringLiteral(VORN_DECODER),
            { QStringLiteral("--plugin"), QStringLiteral(VORN_HOSTILE_PLUGINS "hostile_thread.spi"),
                QStringLiteral(".hst") });
        QElapsedTimer started;
        started.start();
        QVERIFY(helper.Start());
        QTRY_VERIFY_WITH_TIMEOUT(helper.ExitStatus() != -1, 10000);
        qunsetenv("VORN_HOSTILE_TARGET");
        QVERIFY(!helper.WasReady());
        QVERIFY(WIFEXITED(helper.ExitStatus()));
        QCOMPARE(WEXITSTATUS(helper.ExitStatus()), decoding::kExitForeignThreads);
        QVERIFY(decoding::ExitReason(decoding::kExitForeignThreads) != nullptr);
        // Past the moment the thread would have written (2 s after the plug-in loaded).
        QTest::qWait(int(std::max<qint64>(0, 2500 - started.elapsed())));
        QVERIFY(!QFile::exists(target));
    }

    // Opening the folder again with the bad file first starts as well as any other.
    void aBadFileFirstDoesNotStopTheStart()
    {
        Hostile first("hostile_crash.spi");
        first.base.Write("src/0.hst", "x");
        first.browser.OpenSourceFolder(first.source);
        QCOMPARE(first.Current(), QStringLiteral("0.hst"));
        QVERIFY(first.browser.WaitForPicture(10000));
        QVERIFY(first.Notice().startsWith(QStringLiteral("この画像は表示できません\n0.hst")));
        first.navigation.ShowNextImage();
        QVERIFY(first.browser.WaitForPicture(10000));
        QCOMPARE(first.Current(), QStringLiteral("a.jpg"));
        QVERIFY(!first.browser.Picture1().IsEmpty());
    }

    // A helper's word on a picture's stored size is taken only where it could be true:
    // never smaller than the pixels it sent, never past the picture limit.
    void aReplyIsTrustedOnlyWhenItsSizesArePossible_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("whole") << QSize(40, 30) << QSize(40, 30) << true;
        QTest::newRow("reduced") << QSize(40, 30) << QSize(320, 240) << true;
        QTest::newRow("stored narrower") << QSize(40, 30) << QSize(39, 240) << false;
        QTest::newRow("stored lower") << QSize(40, 30) << QSize(320, 29) << false;
        QTest::newRow("no stored size") << QSize(40, 30) << QSize(0, 0) << false;
        QTest::newRow("stored past the limit") << QSize(40, 30) << QSize(1 << 30, 1 << 30) << false;
    }
    void aReplyIsTrustedOnlyWhenItsSizesArePossible()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSize, stored);
        QFETCH(bool, plausible);
        decoding::Reply reply;
        reply.Outcome = DecodeOutcome::Decoded;
        reply.Width = pixels.width();
        reply.Height = pixels.height();
        reply.StoredWidth = stored.width();
        reply.StoredHeight = stored.height();
        QCOMPARE(decoding::IsPlausible(reply), plausible);
    }
};

QTEST_MAIN(DecoderHelpersTest)
#include "tst_decoder_helpers.moc"
