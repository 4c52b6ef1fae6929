#include "app/CommandLine.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTranslator>

using namespace vorn;

// The command line as a user types it: help and the version answer on standard output
// without a window, a wrong option is refused, and a path is what is opened.
class CommandLineTest : public QObject {
    Q_OBJECT

    // Runs the program to its end in `language`, with no display at all: a window
    // could not even start.
    static void Start(QProcess& program, const QStringList& arguments, const QString& language)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(QStringLiteral("LC_ALL"), language);
        environment.insert(QStringLiteral("LANG"), language);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VORN_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }

private Q_SLOTS:
    void theProgramAnswersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString c = QStringLiteral("C.UTF-8");
        QTest::newRow("--help") << QStringList { "--help" } << c << 0 << "使い方: vorn"
                                << "";
        QTest::newRow("-h, Japanese desktop")
            << QStringList { "-h" } << "ja_JP.UTF-8" << 0 << "使い方: vorn"
            << "";
        QTest::newRow("--version") << QStringList { "--version" } << c << 0 << "vorn 1.11.0\n"
                                   << "";
        QTest::newRow("-v") << QStringList { "-v" } << c << 0 << "vorn " VORN_VERSION << "";
        QTest::newRow("unknown") << QStringList { "--frobnicate" } << c << 2 << ""
                                 << "vorn: 不明なオプションです: frobnicate\n使い方";
        QTest::newRow("two unknown") << QStringList { "-x", "--frobnicate" } << c << 2 << ""
                                     << "vorn: 不明なオプションです: x, frobnicate\n使い方";
        QTest::newRow("a value for help") << QStringList { "--help=all" } << c << 2 << ""
                                          << "vorn: オプション --help は値をとりません\n使い方";
    }
    void theProgramAnswersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, language);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        Start(program, arguments, language);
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

    // An English desktop reads the help and the refusals in English, from the
    // program's catalogue as it is built beside it.
    void anEnglishDesktopReadsEnglish()
    {
        QTranslator english;
        const QString programFolder = QFileInfo(QStringLiteral(VORN_PROGRAM)).absolutePath();
        if (!english.load(
                QStringLiteral("vorn_en"), programFolder + QStringLiteral("/translations"))
            || english.translate("vorn::CommandLine", CommandLine::Usage().toUtf8()).isEmpty())
            QSKIP("the English catalogue does not translate the help yet");
        for (const QString& language :
            { QStringLiteral("en_US.UTF-8"), QStringLiteral("en_GB.UTF-8") }) {
            QProcess help;
            Start(help, { QStringLiteral("--help") }, language);
            const QString out = QString::fromUtf8(help.readAllStandardOutput());
            QVERIFY2(out.startsWith(QStringLiteral("Usage: vorn")), qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("--version")), qPrintable(out));
            QProcess refused;
            Start(refused, { QStringLiteral("--frobnicate") }, language);
            const QString err = QString::fromUtf8(refused.readAllStandardError());
            QVERIFY2(
                err.startsWith(QStringLiteral("vorn: Unknown option: frobnicate\nUsage: vorn")),
                qPrintable(err));
        }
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
