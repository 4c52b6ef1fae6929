#include "support/DesktopSession.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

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

    // Several paths (a file manager's selection): the first start opens the first, and
    // so does the running program when a later start hands them all over. A picture
    // opens with its folder.
    void ofSeveralPathsTheFirstOpens()
    {
        Installed vorn;
        if (!vorn.desktop.Ready())
            QSKIP(qPrintable(vorn.desktop.Why()));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::green);
        for (const char* name : { "first/a.bmp", "second/b.bmp", "third/c.bmp" })
            QVERIFY(picture.save(vorn.base.FilePath(name), "BMP"));
        vorn.Start({ vorn.base.FilePath("first/a.bmp"), vorn.base.FilePath("second") });
        QVERIFY2(vorn.desktop.WaitForWindow(vorn.Title("first")),
            qPrintable(vorn.desktop.WindowTitles("").join(" | ")));

        QCOMPARE(vorn.Run({ "third/c.bmp", "second/b.bmp", "first" }), 0);
        QVERIFY2(vorn.desktop.WaitForWindow(vorn.Title("third")),
            qPrintable(vorn.desktop.WindowTitles("").join(" | ")));
        QCOMPARE(vorn.desktop.WindowTitles("Vorn [ ").size(), 1);
    }

    // A folder whose name is not UTF-8 opens from the command line, and reaches the
    // running program from a second start, with its exact bytes.
    void aFolderNameThatIsNotUtf8KeepsItsBytes()
    {
        Installed vorn;
        if (!vorn.desktop.Ready())
            QSKIP(qPrintable(vorn.desktop.Why()));
        const QByteArray latin1("caf\xe9");
        const QByteArray shiftJis("b_\x83n\x83"
                                  "C");
        for (const QByteArray& name : { latin1, shiftJis })
            QCOMPARE(::mkdir((QFile::encodeName(vorn.base.Path()) + name).constData(), 0755), 0);
        // A shell hands the program the bytes themselves, as a terminal would.
        auto inShell = [&](const QByteArray& name) {
            QString octal;
            for (const char byte : name)
                octal += QStringLiteral("\\%1").arg(uchar(byte), 3, 8, QLatin1Char('0'));
            return QStringList { "-c", R"sh(exec "$0" "$1$(printf "$2")")sh", vorn.Program(),
                vorn.base.Path(), octal };
        };
        auto* first = new QProcess;
        vorn.started.append(first);
        first->setProcessEnvironment(vorn.desktop.Environment());
        first->setProcessChannelMode(QProcess::ForwardedChannels);
        first->start("/bin/sh", inShell(latin1));
        QVERIFY2(vorn.desktop.WaitForWindow("caf⟨E9⟩/ ]"),
            qPrintable(vorn.desktop.WindowTitles("").join(" | ")));

        QProcess second;
        second.setProcessEnvironment(vorn.desktop.Environment());
        second.start("/bin/sh", inShell(shiftJis));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(vorn.desktop.WaitForWindow("b_ハイ/ ⟨SJIS⟩ ]"),
            qPrintable(vorn.desktop.WindowTitles("").join(" | ")));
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
