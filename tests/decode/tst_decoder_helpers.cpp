#include "browse/Navigation.h"
#include "decode/DecoderPool.h"
#include "decode/DecoderProcess.h"
#include "decode/DecoderProtocol.h"
#include "decode/PictureLimits.h"
#include "sort/SortingFixture.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <linux/landlock.h>
#include <map>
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

// Writes helper.sh into `base`: a script that starts the real helper but stands for
// what the machine may do to it first. While `helper.sh.kill` exists, and once for each
// token `helper.sh.kill.N` left, a start is killed before its hello (as an OOM killer
// would); while `helper.sh.stall` exists, a start hangs before its hello; with an exit
// code in `helper.sh.exit` it ends with that. Each start adds a byte to
// `helper.sh.starts`.
QString WriteHelperScript(const Sandbox& base)
{
    base.Write("helper.sh",
        "#!/bin/sh\n"
        "echo >> \"$0.starts\"\n"
        "[ -e \"$0.kill\" ] && kill -9 $$\n"
        "for token in \"$0\".kill.*; do\n"
        "    rmdir \"$token\" 2>/dev/null && kill -9 $$\n"
        "done\n"
        "[ -e \"$0.stall\" ] && exec sleep 600\n"
        "[ -f \"$0.exit\" ] && exit \"$(cat \"$0.exit\")\"\n"
        "exec '" VORN_DECODER_PROGRAM "' \"$@\"\n");
    QFile::setPermissions(
        base.FilePath("helper.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return base.FilePath("helper.sh");
}

// A pool of one helper of each kind, started through helper.sh, with short back-offs.
struct Pool {
    explicit Pool(const char* plugin = nullptr)
    {
        base.Write("good.jpg", Encode(Gradient(64, 48), "JPEG"));
        base.Write("b.hst", "x");
        settings.Program = WriteHelperScript(base);
        settings.AheadHelpers = 1;
        settings.UrgentHelpers = 1;
        settings.StartRetries = { 30ms, 60ms, 120ms };
        if (plugin != nullptr)
            settings.Plugins.emplace_back(
                QStringLiteral(VORN_HOSTILE_PLUGINS) + plugin, QStringList { ".hst" });
    }

    void KillStarts(int count) const
    {
        for (int i = 0; i < count; ++i)
            base.MakeFolder(QStringLiteral("helper.sh.kill.%1").arg(i));
    }

    void Start()
    {
        pool = std::make_unique<DecoderPool>(settings);
        pool->SetFinished([this](DecoderPool::JobId id, DecodeResult& result) {
            results[id]
                = result.Outcome == DecodeOutcome::Decoded ? DecodeFailure::None : result.Failure;
        });
        pool->SetRefused([this](HelperRefusal why) { refusals.push_back(why); });
    }

    DecoderPool::JobId Submit(const QString& name, bool urgent = true)
    {
        DecodeJob job;
        job.Path = base.FilePath(name);
        job.Urgent = urgent;
        return pool->Submit(job);
    }

    // The job's result: None when it was decoded; nothing when none came in time.
    std::optional<DecodeFailure> Result(DecoderPool::JobId id, int timeoutMs = 10000)
    {
        if (!QTest::qWaitFor([&] { return results.count(id) > 0; }, timeoutMs))
            return std::nullopt;
        return results[id];
    }

    std::optional<DecodeFailure> Decode(const QString& name, bool urgent = true)
    {
        return Result(Submit(name, urgent));
    }

    // Helpers the script started, killed or not.
    qsizetype Starts() const { return base.Read("helper.sh.starts").size(); }
    DecoderPool::Counts Counts() const { return pool->WorkCounts(); }

    Sandbox base;
    DecoderPool::Settings settings;
    std::unique_ptr<DecoderPool> pool;
    std::map<DecoderPool::JobId, DecodeFailure> results;
    std::vector<HelperRefusal> refusals;
};

// Kills every helper of this process from outside, as a user or an OOM killer would.
int KillHelpers()
{
    int killed = 0;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        QFile stat(folder + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(end + 2).split(' ');
        if (!line.contains("(vorn-decoder)") || fields.size() < 2
            || fields.at(1).toInt() != ::getpid())
            continue;
        if (::kill(QFileInfo(folder).fileName().toInt(), SIGKILL) == 0)
            ++killed;
    }
    return killed;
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

    // Helpers killed while they start (an OOM killer, memory short for a moment) are
    // started again: after a back-off, then at the user's next wait for a picture, never
    // in a loop. A short shortage costs the picture waited for a wait, a long one the
    // picture (said as such, not remembered); either way the next step decodes again.
    void killedStartsAreRetriedUntilDecodingRecovers_data()
    {
        QTest::addColumn<bool>("untilStopped"); // else only the first start of each
        QTest::addColumn<DecodeFailure>("first");
        QTest::newRow("the first starts") << false << DecodeFailure::None;
        QTest::newRow("every start") << true << DecodeFailure::Unavailable;
    }
    void killedStartsAreRetriedUntilDecodingRecovers()
    {
        QFETCH(bool, untilStopped);
        QFETCH(DecodeFailure, first);
        Pool p;
        if (untilStopped)
            p.base.Write("helper.sh.kill", "");
        else
            p.KillStarts(2);
        p.Start();
        QCOMPARE(p.Decode("good.jpg"), first);
        if (untilStopped) {
            // The starts stop after the back-offs, each helper started at most once a
            // round (the first and one a back-off): no loop, and only a step is left.
            qsizetype starts = -1;
            QElapsedTimer still;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    if (p.Starts() != starts || p.Counts().FailedStarts != starts) {
                        starts = p.Starts();
                        still.start();
                    }
                    return still.elapsed() > 400;
                }(),
                20000);
            QVERIFY(starts <= 2 * (1 + qsizetype(p.settings.StartRetries.size())));
            QFile::remove(p.base.FilePath("helper.sh.kill"));
        } else {
            QTRY_COMPARE(p.Starts(), 4);
            QCOMPARE(p.Counts().FailedStarts, 2);
        }
        QCOMPARE(p.Decode("good.jpg"), DecodeFailure::None);
        QCOMPARE(p.Decode("good.jpg", false), DecodeFailure::None);
        QVERIFY(p.refusals.empty());
    }

    // A helper that hangs before its hello holds its place only until its deadline: it
    // is killed, started again after the back-off, and decodes once it starts properly.
    void aHelperThatHangsBeforeItsHelloIsStartedAgain()
    {
        Pool p;
        // Long enough for a helper that does start on a loaded machine under a sanitizer.
        p.settings.HelloDeadline = 1500ms;
        p.base.Write("helper.sh.stall", "");
        p.Start();
        QTRY_VERIFY_WITH_TIMEOUT(p.Counts().FailedStarts >= 1, 20000);
        QFile::remove(p.base.FilePath("helper.sh.stall"));
        // A picture asked for while no helper runs may be unavailable; the next one
        // starts them again at once.
        std::optional<DecodeFailure> got;
        for (int step = 0; step < 3 && got != DecodeFailure::None; ++step)
            got = p.Decode("good.jpg");
        QCOMPARE(got, DecodeFailure::None);
        QVERIFY(p.refusals.empty());
    }

    // A helper that says why it cannot work (it cannot confine itself here, or is not
    // a helper that can run) is not started again, and the pool says so once, however
    // many pictures are asked for.
    void aHelperThatSaysWhyItCannotWorkIsNotStartedAgain_data()
    {
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<HelperRefusal>("why");
        QTest::addColumn<qsizetype>("starts");
        QTest::newRow("not confined")
            << QByteArray("71") << HelperRefusal::NotConfined << qsizetype(2);
        QTest::newRow("usage") << QByteArray("64") << HelperRefusal::CannotRun << qsizetype(2);
        QTest::newRow("no such program")
            << QByteArray() << HelperRefusal::CannotRun << qsizetype(0);
    }
    void aHelperThatSaysWhyItCannotWorkIsNotStartedAgain()
    {
        QFETCH(QByteArray, exitCode);
        QFETCH(HelperRefusal, why);
        QFETCH(qsizetype, starts);
        Pool p;
        if (exitCode.isEmpty())
            p.settings.Program = p.base.FilePath("missing");
        else
            p.base.Write("helper.sh.exit", exitCode);
        p.Start();
        for (const bool urgent : { true, false, true })
            QCOMPARE(p.Decode("good.jpg", urgent), DecodeFailure::Unavailable);
        QTest::qWait(200);
        QCOMPARE(p.refusals, std::vector<HelperRefusal> { why });
        QCOMPARE(p.pool->Refusal(), why);
        QCOMPARE(p.Starts(), starts);
        QCOMPARE(p.Counts().FailedStarts, 0);
    }

    // A decode whose helper ends under it is tried once more in another helper: a kill
    // from outside costs the picture nothing, a plug-in that crashes on the picture
    // every time has it called broken after its second crash, and one that hangs times
    // out once, not twice.
    void aDecodeWhoseHelperEndsIsTriedOnceMore_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<DecodeFailure>("failure");
        QTest::addColumn<int>("retried");
        QTest::newRow("killed from outside")
            << "hostile_slow.spi" << true << DecodeFailure::None << 1;
        QTest::newRow("crashes every time")
            << "hostile_crash.spi" << false << DecodeFailure::Crashed << 1;
        QTest::newRow("hangs") << "hostile_hang.spi" << false << DecodeFailure::TimedOut << 0;
    }
    void aDecodeWhoseHelperEndsIsTriedOnceMore()
    {
        QFETCH(QString, plugin);
        QFETCH(bool, killed);
        QFETCH(DecodeFailure, failure);
        QFETCH(int, retried);
        Pool p(qPrintable(plugin));
        p.settings.UrgentDeadline = 1000ms;
        p.Start();
        const DecoderPool::JobId id = p.Submit("b.hst");
        if (killed) {
            QTRY_COMPARE(p.Counts().Started, 1);
            QVERIFY(KillHelpers() >= 1); // the one decoding; the other may not run yet
        }
        QCOMPARE(p.Result(id), failure);
        QCOMPARE(p.Counts().Retried, retried);
        QCOMPARE(p.Counts().Crashed, failure == DecodeFailure::Crashed ? 2 : int(killed));
        QCOMPARE(p.Decode("good.jpg"), DecodeFailure::None);
    }

    // In the window: while every helper is killed as it starts, each picture says that
    // no helper starts; once the kills stop, the next step shows pictures again, the
    // one that could not be shown before too.
    void theNextStepShowsPicturesOnceHelpersStartAgain()
    {
        Sorting s;
        Navigation navigation { s.context, s.browser, s.window };
        const QString unavailable = QStringLiteral("(画像を読み込むプログラムを起動できません)");
        s.context.DecoderProgram = WriteHelperScript(s.base);
        s.base.Write("helper.sh.kill", "");
        s.browser.SetDecoderStartRetries({ 20ms, 40ms, 80ms });
        s.browser.OpenSourceFolder(s.source);
        QVERIFY(s.browser.WaitForPicture(10000));
        QVERIFY(s.browser.Picture1().IsEmpty());
        QVERIFY(s.browser.Display().Notice().endsWith(unavailable));
        navigation.ShowNextImage();
        QVERIFY(s.browser.WaitForPicture(10000));
        QCOMPARE(s.Current(), QStringLiteral("b.jpg"));
        QVERIFY(s.browser.Display().Notice().endsWith(unavailable));
        QTest::qWait(300); // past every back-off

        QFile::remove(s.base.FilePath("helper.sh.kill"));
        navigation.ShowNextImage();
        QVERIFY(s.browser.WaitForPicture(10000));
        QCOMPARE(s.Current(), QStringLiteral("c.jpg"));
        QVERIFY(!s.browser.Picture1().IsEmpty());
        navigation.ShowPreviousImage();
        QVERIFY(s.browser.WaitForPicture(10000));
        QVERIFY(!s.browser.Picture1().IsEmpty());
        QVERIFY(s.window.lastActions.filter(QStringLiteral("画像を")).isEmpty());
    }

    // A helper that cannot confine itself is said once, in the status line; each
    // picture only says that it cannot be shown.
    void aHelperThatCannotConfineItselfIsSaidOnce()
    {
        Sorting s;
        Navigation navigation { s.context, s.browser, s.window };
        s.context.DecoderProgram = WriteHelperScript(s.base);
        s.base.Write("helper.sh.exit", "71");
        s.browser.SetDecoderStartRetries({ 20ms });
        s.browser.OpenSourceFolder(s.source);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
            QVERIFY(s.browser.WaitForPicture(10000));
            QCOMPARE(s.Current(), QString::fromLatin1(name));
            QVERIFY(s.browser.Display().Notice().endsWith(
                QStringLiteral("(画像を読み込むプログラムを起動できません)")));
            navigation.ShowNextImage();
        }
        QTest::qWait(100);
        QCOMPARE(s.window.lastActions.filter(QStringLiteral("画像を")),
            QStringList { QStringLiteral("画像を読み込むプログラムをこのシステムでは安全に隔離でき"
                                         "ないため、画像を表示しません") });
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
