#include "support/DesktopSession.h"
#include "support/TestSupport.h"

#include <QTest>

#include <csignal>

using namespace vorn::test;

namespace {

// The program installed in a sandbox of its own, so that its settings folder (beside
// it) is the test's, started as separate processes on the test's own X server.
struct Installed {
    Installed()
        : desktop(base.FilePath("run"))
    {
        base.MakeFolder("bin");
        QFile::copy(QStringLiteral(VORN_PROGRAM), Program());
        for (const char* folder : { "first", "second", "third" })
            base.MakeFolder(folder);
    }
    ~Installed()
    {
        for (QProcess* running : started) {
            running->terminate();
            if (!running->waitForFinished(3000))
                running->kill();
            running->waitForFinished(1000);
            delete running;
        }
    }

    QString Program() const { return base.FilePath("bin/vorn"); }

    // Starts the program and leaves it running.
    QProcess* Start(const QStringList& arguments)
    {
        auto* process = new QProcess;
        process->setProcessEnvironment(desktop.Environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(Program(), arguments);
        started.append(process);
        return process;
    }

    // Runs the program from the sandbox's folder to its end; its exit status, or -1
    // when it did not end in time.
    int Run(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(desktop.Environment());
        process.setWorkingDirectory(base.Path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(Program(), arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(1000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString Title(const char* folder) const { return "[ " + base.FilePath(folder) + "/ ]"; }

    Sandbox base;
    DesktopSession desktop;
    QList<QProcess*> started;
};

} // namespace

// The whole program, twice on one settings folder: the second start hands its folder to
// the first and leaves, so two windows never save over each other's settings.
class SecondStartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartHandsItsFolderToTheFirst()
    {
        Installed vorn;
        if (!vorn.desktop.Ready())
            QSKIP(qPrintable(vorn.desktop.Why()));
        QProcess* first = vorn.Start({ vorn.base.FilePath("first") });
        QVERIFY(vorn.desktop.WaitForWindow(vorn.Title("first")));
        const QByteArray pagesBefore = vorn.base.Read("bin/config/設定_ページ.ini");

        // A relative path counts from where the second start was made.
        QCOMPARE(vorn.Run({ "second" }), 0);
        QVERIFY(vorn.desktop.WaitForWindow(vorn.Title("second")));
        QCOMPARE(vorn.Run({}), 0); // no argument: the window only comes forward
        QCOMPARE(vorn.desktop.WindowTitles("Vorn [ ").size(), 1);
        QVERIFY(!first->waitForFinished(200));
        QCOMPARE(vorn.base.Read("bin/config/設定_ページ.ini"), pagesBefore);
    }

    // A lock left by a program that crashed stops nobody: the next start runs.
    void aCrashedRunLeavesNoLockBehind()
    {
        Installed vorn;
        if (!vorn.desktop.Ready())
            QSKIP(qPrintable(vorn.desktop.Why()));
        QProcess* crashed = vorn.Start({ vorn.base.FilePath("first") });
        QVERIFY(vorn.desktop.WaitForWindow(vorn.Title("first")));
        ::kill(pid_t(crashed->processId()), SIGKILL);
        QVERIFY(crashed->waitForFinished(5000));
        QVERIFY(vorn.base.Exists("bin/config/.vorn.lock"));

        QProcess* next = vorn.Start({ vorn.base.FilePath("third") });
        QVERIFY2(vorn.desktop.WaitForWindow(vorn.Title("third")),
            qPrintable(vorn.desktop.WindowTitles("").join(" | ")));
        QVERIFY(!next->waitForFinished(200)); // it runs, rather than handing over to nobody
    }
};

QTEST_GUILESS_MAIN(SecondStartTest)
#include "tst_second_start.moc"
