#include "app/CommandLine.h"

#include <QProcess>
#include <QTest>

using namespace vorn;

// The command line as a user types it: help and the version answer on standard output
// without a window, a wrong option is refused, and a path is what is opened.
class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theProgramAnswersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList { "--help" } << 0 << "Usage: vorn"
                                << "";
        QTest::newRow("-h") << QStringList { "-h" } << 0 << "使い方: vorn"
                            << "";
        QTest::newRow("--version") << QStringList { "--version" } << 0 << "vorn 1.11.0\n"
                                   << "";
        QTest::newRow("-v") << QStringList { "-v" } << 0 << "vorn " VORN_VERSION << "";
        QTest::newRow("unknown") << QStringList { "--frobnicate" } << 2 << ""
                                 << "vorn: Unknown option 'frobnicate'.\n使い方";
    }
    void theProgramAnswersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display at all: a window could not even start.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VORN_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString stdoutText = QString::fromUtf8(program.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(program.readAllStandardError());
        if (out.isEmpty())
            QVERIFY(stdoutText.isEmpty());
        else
            QVERIFY2(
                stdoutText.startsWith(out) || stdoutText.contains(out), qPrintable(stdoutText));
        if (err.isEmpty())
            QVERIFY2(stderrText.isEmpty(), qPrintable(stderrText));
        else
            QVERIFY2(stderrText.startsWith(err), qPrintable(stderrText));
    }

    // The first path is the one opened; Qt's own options stay Qt's.
    void pathsAndQtOptions()
    {
        const CommandLine line = CommandLine::Parse(
            { "vorn", "-platform", "offscreen", "photos", "-reverse", "more" });
        QCOMPARE(line.Do, CommandLine::Action::Run);
        QCOMPARE(line.Paths, (QStringList { "photos", "more" }));
        const CommandLine dashed = CommandLine::Parse({ "vorn", "--", "-odd name" });
        QCOMPARE(dashed.Paths, QStringList { "-odd name" });
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
