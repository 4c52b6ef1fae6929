#include "platform/CopyLedger.h"
#include "platform/FileOperations.h"
#include "sort/BegunShots.h"
#include "sort/ShotRecovery.h"
#include "sort/UndoHistory.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace vorn;
using namespace vorn::test;

namespace {

// A camera's JPEG (the picture shown), its RAW and the sidecars of two editors.
const QStringList kShot { "IMG_0001.JPG", "IMG_0001.CR2", "IMG_0001.CR2.xmp", "IMG_0001.xmp" };
const QByteArray kInTheWay = "the file in the way";

struct Outcome {
    int exitCode = -1;
    bool killed = false;
    QString output;
};

// The program's own sending of a shot, in a process of its own that kills itself at
// the given point.
Outcome RunProbe(const QStringList& arguments)
{
    QProcess probe;
    probe.start(QStringLiteral(VORN_SHOT_KILL_PROBE), arguments);
    Outcome outcome;
    if (!probe.waitForFinished(60'000)) {
        probe.kill();
        probe.waitForFinished();
        return outcome;
    }
    outcome.killed = probe.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = probe.exitCode();
    outcome.output = QString::fromUtf8(probe.readAllStandardOutput());
    return outcome;
}

// A shot in a source folder, a slot's folder, and the config folder with the journal,
// the ledger and the records; the source on a file system of its own when asked.
struct Scene {
    explicit Scene(bool acrossFileSystems, bool overwrite)
    {
        source = base.MakeFolder("src");
        destination = base.MakeFolder("dest");
        config = base.MakeFolder("config");
        if (acrossFileSystems) {
            mount = std::make_unique<ScratchMount>(source, "size=64m");
            if (!mount->Mounted())
                return;
        }
        // The RAW large enough that a copy of it is written in several pieces.
        QByteArray raw(acrossFileSystems ? 6 << 20 : 4096, '\0');
        for (qsizetype i = 0; i < raw.size(); i += 4096)
            raw[i] = char(i / 4096);
        contents = { Encode(Gradient(4, 5), "bmp"), raw, "<xmp raw/>", "<xmp jpeg/>" };
        for (qsizetype i = 0; i < kShot.size(); ++i) {
            QFile file(source + kShot[i]);
            if (file.open(QIODevice::WriteOnly))
                file.write(contents[i]);
        }
        if (overwrite) {
            for (const QString& name : kShot)
                base.Write("dest/" + name, kInTheWay);
        }
        ready = true;
    }

    QStringList Arguments(const QString& action) const
    {
        return { config, source, destination, action };
    }

    // How many files of the shot hold their own bytes in `folder`.
    int Whole(const QString& folder) const
    {
        int whole = 0;
        for (qsizetype i = 0; i < kShot.size(); ++i)
            whole += Read(folder + kShot[i]) == contents[i] ? 1 : 0;
        return whole;
    }
    int InTheWay() const
    {
        int there = 0;
        for (const QString& name : kShot)
            there += Read(destination + name) == kInTheWay ? 1 : 0;
        return there;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    // Hidden files of the program's own: temporaries of copies, records of shots.
    QStringList Leftovers() const
    {
        QStringList left;
        for (const QString& folder : { source, destination })
            for (const QString& name : QDir(folder).entryList(QDir::Hidden | QDir::Files))
                if (name.startsWith(".vorn-"))
                    left << folder + name;
        for (const QString& name : QDir(config).entryList(QDir::Hidden | QDir::Files))
            if (name.startsWith(".vorn-shot-"))
                left << config + name;
        return left;
    }

    // What the next start does before any key acts.
    QString Recover() const
    {
        CopyLedger ledger(config + ".vorn-copies");
        ledger.RemoveLeftovers();
        SystemFileOperations files;
        files.UseCopyLedger(&ledger);
        UndoHistory journal(JournalPath());
        journal.Load();
        BegunShots records(config);
        return ShotRecovery(records, files, journal).Run();
    }
    QString JournalPath() const { return config + QStringLiteral("元に戻す.journal"); }
    // The journal's operations still on offer, newest first, as "kind files".
    QStringList Journalled() const
    {
        const QString copy = config + "journal.read";
        QFile::remove(copy);
        QFile::copy(JournalPath(), copy);
        UndoHistory journal(copy);
        journal.Load();
        QStringList entries;
        for (; !journal.IsEmpty(); journal.DropNewest())
            entries << QStringLiteral("%1 %2")
                           .arg(int(journal.Newest().kind))
                           .arg(journal.Newest().Files().size());
        return entries;
    }

    Sandbox base;
    std::unique_ptr<ScratchMount> mount;
    QString source;
    QString destination;
    QString config;
    QList<QByteArray> contents;
    bool ready = false;
};

} // namespace

// A kill at any point of a shot (between any two of its files, before its journal
// line, part way through a copy) leaves the next start able to make it whole: every
// file at its source or every file at its destination, journalled, and taken back by
// an undo.
class ShotKillsTest : public QObject {
    Q_OBJECT

    Sandbox trashHome_;

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome_.Path() + "data")); }

    void everyKillLeavesTheShotWhole_data()
    {
        QTest::addColumn<QString>("action"); // move, copy, trash, remove; with "undo " before
        QTest::addColumn<bool>("across"); // the source on another file system
        QTest::addColumn<QString>("overwrite"); // "", "trash" or "for good"
        QTest::addColumn<bool>("inCopy"); // killed part way through a file's data
        QTest::newRow("move") << "move" << false << "" << false;
        QTest::newRow("move over files to the trash") << "move" << false << "trash" << false;
        QTest::newRow("move over files for good") << "move" << false << "for good" << false;
        QTest::newRow("copy") << "copy" << false << "" << false;
        QTest::newRow("copy over files to the trash") << "copy" << false << "trash" << false;
        QTest::newRow("trash") << "trash" << false << "" << false;
        QTest::newRow("delete for good") << "remove" << false << "" << false;
        QTest::newRow("move across") << "move" << true << "" << false;
        QTest::newRow("move across, in a copy") << "move" << true << "" << true;
        QTest::newRow("move across over files to the trash") << "move" << true << "trash" << false;
        QTest::newRow("copy across") << "copy" << true << "" << false;
        QTest::newRow("copy across, in a copy") << "copy" << true << "" << true;
        QTest::newRow("undo of a move") << "undo move" << false << "" << false;
        QTest::newRow("undo of a move over files") << "undo move" << false << "trash" << false;
        QTest::newRow("undo of a copy") << "undo copy" << false << "" << false;
        QTest::newRow("undo of a trash") << "undo trash" << false << "" << false;
        QTest::newRow("undo of a move across") << "undo move" << true << "" << false;
        QTest::newRow("undo of a move across, in a copy") << "undo move" << true << "" << true;
    }
    void everyKillLeavesTheShotWhole()
    {
        QFETCH(QString, action);
        QFETCH(bool, across);
        QFETCH(QString, overwrite);
        QFETCH(bool, inCopy);
        const bool undo = action.startsWith(u"undo ");
        const QString sent = undo ? action.mid(5) : action;
        QStringList options;
        if (!overwrite.isEmpty())
            options << "--overwrite";
        if (overwrite == u"for good" || sent == u"remove")
            options << "--for-good";

        bool pastTheLast = false;
        int kills = 0;
        const int points = inCopy ? int(kShot.size()) : 16;
        for (int point = 0; point < points && !pastTheLast; ++point) {
            const QString where = QStringLiteral("killed at %1").arg(point);
            Scene scene(across, !overwrite.isEmpty());
            if (!scene.ready)
                QSKIP("No tmpfs can be mounted here (needs root): no second file system.");
            if (undo) {
                const Outcome done = RunProbe(scene.Arguments(sent) + options);
                QVERIFY2(done.exitCode == 0 && !done.killed, qPrintable(done.output));
                QCOMPARE(scene.Journalled().size(), 1);
            }
            const Outcome killed = RunProbe(scene.Arguments(undo ? "undo" : sent) + options
                + QStringList { inCopy ? "--kill-in-copy" : "--kill-at", QString::number(point) });
            QVERIFY2(killed.killed || killed.exitCode == 0, qPrintable(where + killed.output));
            pastTheLast = !killed.killed && !inCopy;
            kills += killed.killed ? 1 : 0;
            QVERIFY2(!killed.output.contains("message"), qPrintable(where + killed.output));

            QCOMPARE(scene.Recover(), QString());
            QVERIFY2(scene.Leftovers().isEmpty(), qPrintable(where + scene.Leftovers().join(' ')));
            const bool stays = sent == u"copy";
            const bool deletes = sent == u"trash" || sent == u"remove";
            const int atSource = scene.Whole(scene.source);
            const int atDestination = deletes ? 4 - atSource : scene.Whole(scene.destination);
            const bool wentWhole = atDestination == 4 && (stays || atSource == 0);
            const bool stayedWhole = atSource == 4 && (deletes || atDestination == 0);
            QVERIFY2(wentWhole != stayedWhole,
                qPrintable(QStringLiteral("%1: %2 at the source, %3 at the destination")
                               .arg(where)
                               .arg(atSource)
                               .arg(atDestination)));
            // What was in the way is as it was, unless the shot went over it.
            if (!overwrite.isEmpty() && stayedWhole)
                QCOMPARE(scene.InTheWay(), 4);
            const QStringList journalled = scene.Journalled();
            if (stayedWhole || sent == u"remove") {
                QVERIFY2(journalled.isEmpty(), qPrintable(where + journalled.join(' ')));
                continue;
            }
            // Journalled once, as one operation of the whole shot, and taken back whole.
            QCOMPARE(journalled.size(), 1);
            QVERIFY2(journalled[0].endsWith(" 4"), qPrintable(where + journalled[0]));
            const Outcome back = RunProbe(scene.Arguments("undo") + options);
            QVERIFY2(back.exitCode == 0 && !back.output.contains("message"),
                qPrintable(where + back.output));
            QCOMPARE(scene.Whole(scene.source), 4);
            if (!deletes)
                QCOMPARE(scene.Whole(scene.destination), stays ? 0 : 0);
            if (overwrite == u"trash")
                QCOMPARE(scene.InTheWay(), 4);
            QVERIFY(scene.Journalled().isEmpty());
        }
        QVERIFY2(pastTheLast || inCopy, "the shot never ran to its end");
        // Before each file, before the journal line and before the record goes; in a
        // copy, at least in the RAW's.
        QVERIFY2(kills >= (inCopy ? 1 : int(kShot.size()) + 2), qPrintable(QString::number(kills)));
        qInfo("%d kills", kills);
    }

    // A record is read as hostile input: only a whole plan the program could have made,
    // of plain absolute paths in the shot's two folders, is acted on.
    void recordsAreReadWithCare_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("a relative source")
            << QByteArray("\t%2Fs%2Fa.JPG\t") << QByteArray("\ta.JPG\t");
        QTest::newRow("a way up") << QByteArray("%2Fd%2Fa.JPG") << QByteArray("%2Fd%2F..%2Fa.JPG");
        QTest::newRow("another folder")
            << QByteArray("%2Fs%2Fa.xmp") << QByteArray("%2Fetc%2Fa.xmp");
        QTest::newRow("no end") << QByteArray("end\n") << QByteArray();
        QTest::newRow("lines after the end") << QByteArray("end\n") << QByteArray("end\nfile\n");
        QTest::newRow("a kind it has not") << QByteArray("shot\t0\t") << QByteArray("shot\t9\t");
        QTest::newRow("an undo of nothing") << QByteArray("shot\t0\t") << QByteArray("shot\t4\t");
        QTest::newRow("a field short")
            << QByteArray("\t1\t2\t3\t4\t0\t0") << QByteArray("\t1\t2\t3\t4\t0");
        QTest::newRow("not a number")
            << QByteArray("\t1\t2\t3\t4\t") << QByteArray("\tx\t2\t3\t4\t");
        QTest::newRow("a purge with no file in the way")
            << QByteArray("\t1\t0\t\t") << QByteArray("\t1\t1\t\t");
    }
    void recordsAreReadWithCare()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        BegunShot shot;
        shot.when = QDateTime::currentDateTime();
        for (const char* name : { "a.JPG", "a.xmp" }) {
            BegunFile file;
            file.source = QStringLiteral("/s/") + name;
            file.target = QStringLiteral("/d/") + name;
            file.stamp = { { 1, 2 }, 3, 4 };
            shot.files << file;
        }
        const QByteArray text = BegunShots::Write(shot);
        QCOMPARE(BegunShots::Read(text), shot);
        QVERIFY2(text.contains(from), text.constData());
        QByteArray hostile = text;
        hostile.replace(hostile.indexOf(from), from.size(), to);
        QVERIFY2(!BegunShots::Read(hostile), hostile.constData());
    }

    // A file changed by someone else meanwhile, or a link put in its place, is not the
    // plan's: the recovery moves nothing of that shot, says once where each file is,
    // and keeps the record for a later start.
    void aShotThatChangedIsToldOfOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a file still to go was written") << "written";
        QTest::newRow("the picture that went is a link now") << "link";
    }
    void aShotThatChangedIsToldOfOnce()
    {
        QFETCH(QString, change);
        Scene scene(false, false);
        const Outcome killed = RunProbe(scene.Arguments("move") + QStringList { "--kill-at", "2" });
        QVERIFY(killed.killed);
        if (change == u"written") {
            QFile file(scene.source + kShot[3]);
            QVERIFY(file.open(QIODevice::Append));
            file.write("an edit");
        } else {
            QVERIFY(QFile::rename(scene.destination + kShot[0], scene.base.FilePath("kept")));
            QVERIFY(QFile::link(scene.base.FilePath("kept"), scene.destination + kShot[0]));
        }
        const QStringList before = QDir(scene.destination).entryList(QDir::Files | QDir::System)
            + QDir(scene.source).entryList(QDir::Files);
        const QString told = scene.Recover();
        QVERIFY2(told.contains(scene.destination + kShot[1]), qPrintable(told));
        QVERIFY2(told.contains(scene.source + kShot[3]), qPrintable(told));
        QCOMPARE(QDir(scene.destination).entryList(QDir::Files | QDir::System)
                + QDir(scene.source).entryList(QDir::Files),
            before);
        QCOMPARE(scene.Leftovers().size(), 1);
        QCOMPARE(scene.Recover(), QString());
        QCOMPARE(scene.Leftovers().size(), 1);
    }
};

QTEST_GUILESS_MAIN(ShotKillsTest)
#include "tst_shot_kills.moc"
