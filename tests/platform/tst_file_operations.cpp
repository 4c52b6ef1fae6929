#include "platform/CopyLedger.h"
#include "platform/FileNames.h"
#include "platform/FileOperations.h"
#include "platform/TrashCan.h"
#include "platform/TrashInfo.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QDateTime Modified(const QString& path)
{
    return QFileInfo(path).lastModified();
}

// Runs the probe under strace with one system call made to fail.
struct Probe {
    static bool Available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty();
    }

    // Returns the probe's exit code, or -1 when strace could not run it.
    static int Run(const QStringList& injections, const QStringList& arguments)
    {
        QProcess process;
        Start(process, injections, arguments);
        return Finish(process);
    }

    static void Start(
        QProcess& process, const QStringList& injections, const QStringList& arguments)
    {
        QStringList command { "-f", "-qq", "-o", "/dev/null" };
        for (const QString& injection : injections)
            command << "-e" << injection;
        command << QStringLiteral(VORN_FILE_OPS_PROBE);
        // LeakSanitizer cannot work in a traced process; the rest of the sanitizers can.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("strace"), command + arguments);
    }

    static int Finish(QProcess& process)
    {
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
};

// Waits until a copy into `folder` has written all `size` bytes into its temporary
// file, and is about to flush it.
bool CopyWritten(const QString& folder, qint64 size)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const QFileInfoList copies = QDir(folder).entryInfoList(
            { ".vorn-copy-*" }, QDir::Files | QDir::Hidden | QDir::System);
        if (!copies.isEmpty() && copies.first().size() == size)
            return true;
        QThread::msleep(5);
    }
    return false;
}

} // namespace

// Every operation either completes or leaves the files as they were.
class FileOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A trash of the test's own, never the user's.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome_.Path() + "data"));
    }

    void aMoveNeverReplaces()
    {
        Sandbox box;
        box.Write("a.jpg", "picture");
        box.Write("b.jpg", "other");
        SystemFileOperations files;
        const FileOpResult result = files.MoveFile(box.FilePath("a.jpg"), box.FilePath("b.jpg"));
        QCOMPARE(result.error, FileOpError::TargetExists);
        QCOMPARE(box.Read("a.jpg"), QByteArray("picture"));
        QCOMPARE(box.Read("b.jpg"), QByteArray("other"));

        QVERIFY(files.MoveFile(box.FilePath("a.jpg"), box.FilePath("c.jpg")));
        QVERIFY(!box.Exists("a.jpg"));
        QCOMPARE(box.Read("c.jpg"), QByteArray("picture"));
        QCOMPARE(files.MoveFile(box.FilePath("a.jpg"), box.FilePath("d.jpg")).error,
            FileOpError::SourceMissing);
        QCOMPARE(files.MoveFile(box.FilePath("c.jpg"), box.FilePath("none/c.jpg")).error,
            FileOpError::FolderMissing);
    }

    void aMoveAcrossFileSystemsKeepsTimeAndPermissions()
    {
        Sandbox box;
        const QString other = box.MakeFolder("other");
        ScratchMount disk(other, "size=1m");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        box.Write("a.jpg", QByteArray(100000, 'x'));
        const QDateTime then = QDateTime::currentDateTime().addDays(-3);
        QFile picture(box.FilePath("a.jpg"));
        QVERIFY(picture.open(QIODevice::ReadWrite));
        QVERIFY(picture.setFileTime(then, QFileDevice::FileModificationTime));
        picture.close();
        ::chmod(QFile::encodeName(box.FilePath("a.jpg")).constData(), 0640);

        SystemFileOperations files;
        QVERIFY(files.MoveFile(box.FilePath("a.jpg"), other + "a.jpg"));
        QVERIFY(!box.Exists("a.jpg"));
        QCOMPARE(box.Read("other/a.jpg"), QByteArray(100000, 'x'));
        QCOMPARE(Modified(other + "a.jpg").toSecsSinceEpoch(), then.toSecsSinceEpoch());
        struct stat facts { };
        ::stat(QFile::encodeName(other + "a.jpg").constData(), &facts);
        QCOMPARE(int(facts.st_mode & 0777), 0640);
        QCOMPARE(box.Entries("other"), QStringList { "a.jpg" });
    }

    // The disk fills part way through the copy: the source stays, and nothing is left
    // at the destination.
    void aMoveOntoAFullDiskLeavesTheSource()
    {
        Sandbox box;
        const QString other = box.MakeFolder("other");
        ScratchMount disk(other, "size=64k");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        box.Write("big.jpg", QByteArray(300000, 'b'));
        SystemFileOperations files;
        const FileOpResult result = files.MoveFile(box.FilePath("big.jpg"), other + "big.jpg");
        QCOMPARE(result.error, FileOpError::DiskFull);
        QCOMPARE(box.Read("big.jpg"), QByteArray(300000, 'b'));
        QCOMPARE(box.Entries("other"), QStringList {});
    }

    // A copy called off part way leaves no file behind, and a move across file
    // systems called off leaves its source; progress counts up to the file's size.
    void aCancelledCopyLeavesNothing()
    {
        Sandbox box;
        box.Write("a.jpg", QByteArray(3 << 20, 'a'));
        SystemFileOperations files;
        CopyProgress done;
        QVERIFY(files.CopyFile(box.FilePath("a.jpg"), box.FilePath("b.jpg"), {}, &done));
        QCOMPARE(done.Total.load(), qint64(3 << 20));
        QCOMPARE(done.Done.load(), qint64(3 << 20));

        CopyProgress cancelled;
        cancelled.Cancel = true;
        QCOMPARE(files.CopyFile(box.FilePath("a.jpg"), box.FilePath("c.jpg"), {}, &cancelled).error,
            FileOpError::Cancelled);
        QCOMPARE(box.Entries(""), (QStringList { "a.jpg", "b.jpg" }));

        const QString other = box.MakeFolder("other");
        ScratchMount disk(other, "size=8m");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        QCOMPARE(files.MoveFile(box.FilePath("a.jpg"), other + "a.jpg", {}, &cancelled).error,
            FileOpError::Cancelled);
        QCOMPARE(box.Read("a.jpg"), QByteArray(3 << 20, 'a'));
        QCOMPARE(box.Entries("other"), QStringList {});
    }

    // A copy replaces nothing, except the very file the user chose to overwrite, and
    // that only once the new contents are complete on disk.
    void aCopyReplacesOnlyTheChosenFileAndOnlyWhenComplete()
    {
        Sandbox box;
        const QString other = box.MakeFolder("other");
        ScratchMount disk(other, "size=64k");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        box.Write("small.jpg", "new");
        box.Write("other/old.jpg", "old");
        const QString old = other + "old.jpg";
        SystemFileOperations files;
        QCOMPARE(files.CopyFile(box.FilePath("small.jpg"), old).error, FileOpError::TargetExists);
        QCOMPARE(box.Read("other/old.jpg"), QByteArray("old"));

        // Another file took the chosen one's place: it stays.
        const std::optional<FileIdentity> chosen = IdentifyFile(old);
        QVERIFY(chosen);
        box.Write("other/swap.jpg", "another");
        QVERIFY(::rename(QFile::encodeName(other + "swap.jpg"), QFile::encodeName(old)) == 0);
        QCOMPARE(files.CopyFile(box.FilePath("small.jpg"), old, Overwrite { *chosen, false }).error,
            FileOpError::TargetChanged);
        QCOMPARE(box.Read("other/old.jpg"), QByteArray("another"));

        QVERIFY(files.CopyFile(
            box.FilePath("small.jpg"), old, Overwrite { *IdentifyFile(old), false }));
        QCOMPARE(box.Read("other/old.jpg"), QByteArray("new"));
        QCOMPARE(box.Read("small.jpg"), QByteArray("new"));

        box.Write("big.jpg", QByteArray(300000, 'b'));
        QCOMPARE(
            files.CopyFile(box.FilePath("big.jpg"), old, Overwrite { *IdentifyFile(old), false })
                .error,
            FileOpError::DiskFull);
        QCOMPARE(box.Read("other/old.jpg"), QByteArray("new"));
        QCOMPARE(box.Entries("other"), QStringList { "old.jpg" });
    }

    // Overwriting to the trash: the old file can be restored, and the new one is in.
    void anOverwrittenFileGoesToTheTrash()
    {
        Sandbox box;
        box.Write("a.jpg", "picture");
        box.MakeFolder("dest");
        box.Write("dest/a.jpg", "old");
        SystemFileOperations files;
        const QString target = box.FilePath("dest/a.jpg");
        QVERIFY(files.MoveFile(
            box.FilePath("a.jpg"), target, Overwrite { *IdentifyFile(target), true }));
        QCOMPARE(box.Read("dest/a.jpg"), QByteArray("picture"));
        QVERIFY(!box.Exists("a.jpg"));
        QFile trashed(dataHome_.FilePath("data/Trash/files/a.jpg"));
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("old"));
        trashed.remove();
        QFile::remove(dataHome_.FilePath("data/Trash/info/a.jpg.trashinfo"));

        // A read-only file is not overwritten, to the trash or for good.
        box.Write("b.jpg", "picture");
        box.Write("dest/b.jpg", "kept");
        const QString kept = box.FilePath("dest/b.jpg");
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::ReadGroup));
        for (const bool toTrash : { true, false }) {
            QCOMPARE(files
                         .MoveFile(box.FilePath("b.jpg"), kept,
                             Overwrite { *IdentifyFile(kept), toTrash })
                         .error,
                FileOpError::TargetReadOnly);
            QCOMPARE(files
                         .CopyFile(box.FilePath("b.jpg"), kept,
                             Overwrite { *IdentifyFile(kept), toTrash })
                         .error,
                FileOpError::TargetReadOnly);
        }
        QCOMPARE(box.Read("dest/b.jpg"), QByteArray("kept"));
        QCOMPARE(box.Read("b.jpg"), QByteArray("picture"));
        QCOMPARE(box.Entries("dest"), (QStringList { "a.jpg", "b.jpg" }));
    }

    // Copies that are setuid or setgid do not stay so, as with cp.
    void aCopyDropsSetuidAndSetgid()
    {
        Sandbox box;
        box.Write("a.jpg", "picture");
        ::chmod(QFile::encodeName(box.FilePath("a.jpg")).constData(), 06755);
        SystemFileOperations files;
        QVERIFY(files.CopyFile(box.FilePath("a.jpg"), box.FilePath("b.jpg")));
        struct stat facts { };
        ::stat(QFile::encodeName(box.FilePath("b.jpg")).constData(), &facts);
        QCOMPARE(int(facts.st_mode & 07777), 0755);
    }

    void deletedFilesGoToTheTrash()
    {
        Sandbox box;
        box.Write("a.jpg", "picture");
        SystemFileOperations files;
        QVERIFY(files.TrashFile(box.FilePath("a.jpg")));
        QVERIFY(!box.Exists("a.jpg"));
        const QDir trash(dataHome_.FilePath("data/Trash"));
        QCOMPARE(QDir(trash.filePath("files")).entryList(QDir::Files), QStringList { "a.jpg" });
        QCOMPARE(
            QDir(trash.filePath("info")).entryList(QDir::Files), QStringList { "a.jpg.trashinfo" });
        QCOMPARE(files.TrashFile(box.FilePath("a.jpg")).error, FileOpError::SourceMissing);

        box.Write("b.jpg", "picture");
        QVERIFY(files.RemoveFile(box.FilePath("b.jpg")));
        QVERIFY(!box.Exists("b.jpg"));
    }

    // What a trash's info file says: where the file was (its exact bytes, and below
    // the volume's top when relative) and when it was trashed; nothing for an info file
    // that cannot name a file.
    void anInfoFileSaysWhereAndWhenAFileWasTrashed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("path"); // empty: nothing
        const QByteArray when = "DeletionDate=2024-05-01T12:00:00\n";
        QTest::newRow("as GIO writes it")
            << "[Trash Info]\nPath=/home/u/%E5%86%99%E7%9C%9F%201.jpg\n" + when
            << QStringLiteral("/home/u/写真 1.jpg");
        QTest::newRow("foreign bytes") << "[Trash Info]\nPath=/p/b_%83n%83C.jpg\n" + when
                                       << DecodeFileName("/p/b_\x83n\x83"
                                                         "C.jpg");
        QTest::newRow("relative, in a volume's trash") << "[Trash Info]\nPath=DCIM/./a.jpg\n" + when
                                                       << QStringLiteral("/media/disk/DCIM/a.jpg");
        QTest::newRow("line ends and another group") << "[Trash Info]\r\nPath=/p/a.jpg \r\n" + when
                + "[Other]\r\nPath=/q/b.jpg\r\n" << QStringLiteral("/p/a.jpg");
        QTest::newRow("no date") << QByteArray("[Trash Info]\nPath=/p/a.jpg\n") << QString();
        QTest::newRow("no path") << "[Trash Info]\n" + when << QString();
        QTest::newRow("a NUL byte") << "[Trash Info]\nPath=/p/a%00.jpg\n" + when << QString();
        QTest::newRow("above the volume")
            << "[Trash Info]\nPath=DCIM/../../etc/a.jpg\n" + when << QString();
    }

    void anInfoFileSaysWhereAndWhenAFileWasTrashed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, path);
        const std::optional<TrashInfo> info = ParseTrashInfo(text, QStringLiteral("/media/disk/"));
        QCOMPARE(info.has_value(), !path.isEmpty());
        if (info) {
            QCOMPARE(info->originalPath, path);
            QCOMPARE(info->deleted, QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        }
    }

    // Only the file the program put in the trash comes back: not another program's
    // item of the same path trashed in the same second, not a link or another file put
    // in its place, and nothing from outside the trash folders of its path.
    void onlyTheTrashedFileComesBack()
    {
        Sandbox box;
        SystemFileOperations files;
        const QString path = box.FilePath("a.jpg");
        box.Write("a.jpg", "mine");
        const FileOpResult mine = files.TrashFile(path);
        QVERIFY(mine && mine.trashed);
        box.Write("a.jpg", "another program's");
        const FileOpResult theirs = files.TrashFile(path);
        QVERIFY(theirs && theirs.trashed && theirs.trashed->file != mine.trashed->file);

        QVERIFY(files.RestoreFromTrash(path, *mine.trashed));
        QCOMPARE(box.Read("a.jpg"), QByteArray("mine"));
        QVERIFY(!QFile::exists(mine.trashed->file));
        QCOMPARE(files.RestoreFromTrash(path, *mine.trashed).error, FileOpError::NotInTrash);

        QVERIFY(QFile::remove(path));
        box.Write("private.txt", "secret");
        QVERIFY(QFile::remove(theirs.trashed->file));
        QVERIFY(QFile::link(box.FilePath("private.txt"), theirs.trashed->file));
        QCOMPARE(
            files.RestoreFromTrash(path, *theirs.trashed).error, FileOpError::TrashedFileChanged);
        QVERIFY(!box.Exists("a.jpg"));

        const TrashedItem outside { box.FilePath("private.txt"),
            *StampFile(box.FilePath("private.txt")) };
        QCOMPARE(files.RestoreFromTrash(path, outside).error, FileOpError::NotInTrash);
        // Removing from the trash for good takes the same care: neither a link in the
        // item's place nor a file outside the trash goes.
        QCOMPARE(
            files.PurgeFromTrash(path, *theirs.trashed).error, FileOpError::TrashedFileChanged);
        QCOMPARE(files.PurgeFromTrash(path, outside).error, FileOpError::NotInTrash);
        QCOMPARE(box.Read("private.txt"), QByteArray("secret"));
        QFile::remove(theirs.trashed->file);
        QFile::remove(InfoFileOf(*theirs.trashed));

        box.Write("a.jpg", "gone for good");
        const FileOpResult purged = files.TrashFile(path);
        QVERIFY(purged && purged.trashed);
        QVERIFY(files.PurgeFromTrash(path, *purged.trashed));
        QVERIFY(!QFile::exists(purged.trashed->file));
        QVERIFY(!QFile::exists(InfoFileOf(*purged.trashed)));
    }

    // The trash folders of a volume are used only as the trash specification allows:
    // one another user could have planted is never looked into.
    void aVolumesTrashMustBeTheUsers_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("shared"); // .Trash/$uid is used
        QTest::addColumn<bool>("own"); // .Trash-$uid is used
        QTest::newRow("sticky .Trash, own folders") << "sticky" << true << true;
        QTest::newRow(".Trash without the sticky bit") << "unsticky" << false << true;
        QTest::newRow(".Trash a link to a sticky folder") << "linked" << false << true;
        QTest::newRow("the $uid folder another user's") << "foreign" << false << true;
        QTest::newRow("the $uid folder a link") << "uidlink" << false << true;
        QTest::newRow(".Trash-$uid a link") << "ownlink" << true << false;
    }
    void aVolumesTrashMustBeTheUsers()
    {
        QFETCH(QString, make);
        QFETCH(bool, shared);
        QFETCH(bool, own);
        Sandbox box;
        const QString volume = box.MakeFolder("volume");
        ScratchMount disk(volume, "size=1m");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        if (make == u"foreign" && ::getuid() != 0)
            QSKIP("only root can give a folder to another user");
        const QString uid = QString::number(::getuid());
        const QString top = volume + ".Trash";
        auto folder = [](const QString& path, mode_t mode) {
            QVERIFY(QDir().mkpath(path));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
        if (make == u"linked") {
            folder(volume + "elsewhere", 01777);
            QVERIFY(QFile::link(volume + "elsewhere", top));
            folder(volume + "elsewhere/" + uid, 0700);
        } else {
            folder(top, make == u"unsticky" ? 0777 : 01777);
            if (make == u"uidlink") {
                folder(volume + "mine", 0700);
                QVERIFY(QFile::link(volume + "mine", top + "/" + uid));
            } else {
                folder(top + "/" + uid, 0700);
            }
        }
        if (make == u"foreign")
            QCOMPARE(::chown(QFile::encodeName(top + "/" + uid).constData(), 65534, 65534), 0);
        if (make == u"ownlink") {
            folder(volume + "other", 0700);
            QVERIFY(QFile::link(volume + "other", volume + ".Trash-" + uid));
        } else {
            folder(volume + ".Trash-" + uid, 0700);
        }
        box.Write("volume/a.jpg", "picture");
        const QStringList used = TrashFoldersFor(volume + "a.jpg");
        QCOMPARE(used.contains(top + "/" + uid), shared);
        QCOMPARE(used.contains(volume + ".Trash-" + uid), own);
    }

    // Every temporary copy is named in the ledger while it exists: the next start
    // removes exactly those a killed run left, at once and in any folder, and nothing
    // the ledger names that is not a temporary of the program's.
    void aKilledCopyLeavesNothingAfterTheNextStart()
    {
        Sandbox box;
        box.Write("a.jpg", "picture");
        box.MakeFolder("dest");
        box.Write("keep.jpg", "a picture of the user's");
        box.Write("dest/.vorn-copy-Fresh1", "another run's copy under way");
        const QString ledgerPath = box.FilePath("config/.vorn-copies");
        box.MakeFolder("config");
        {
            CopyLedger ledger(ledgerPath);
            SystemFileOperations files;
            files.UseCopyLedger(&ledger);
            QVERIFY(files.CopyFile(box.FilePath("a.jpg"), box.FilePath("dest/b.jpg")));
            // As a kill part way through a copy leaves it: named, never ended.
            const QByteArray killed = QFile::encodeName(box.FilePath("dest/.vorn-copy-Killed"));
            QVERIFY(ledger.Begin(killed));
            box.Write("dest/.vorn-copy-Killed", "half a pict");
            // Lines no run of the program writes.
            QVERIFY(ledger.Begin(QFile::encodeName(box.FilePath("keep.jpg"))));
            QVERIFY(ledger.Begin(QFile::encodeName(box.FilePath("dest/../.vorn-copy-Killed"))));
        }
        CopyLedger nextStart(ledgerPath);
        nextStart.RemoveLeftovers();
        QCOMPARE(box.Entries("dest"), (QStringList { ".vorn-copy-Fresh1", "b.jpg" }));
        QCOMPARE(box.Read("keep.jpg"), QByteArray("a picture of the user's"));
        QVERIFY(!box.Exists("config/.vorn-copies.last"));
    }

    // A link is never moved or copied as if it were the picture, nor copied through.
    void aLinkIsNotAPicture()
    {
        Sandbox box;
        box.Write("private.txt", "secret");
        box.MakeFolder("dest");
        QVERIFY(QFile::link(box.FilePath("private.txt"), box.FilePath("a.jpg")));
        SystemFileOperations files;
        QVERIFY(!files.MoveFile(box.FilePath("a.jpg"), box.FilePath("dest/a.jpg")));
        QVERIFY(!files.CopyFile(box.FilePath("a.jpg"), box.FilePath("dest/a.jpg")));
        QCOMPARE(box.Entries("dest"), QStringList {});
        QVERIFY(QFileInfo(box.FilePath("a.jpg")).isSymLink());
    }

    // Another volume has a trash of its own, .Trash-$uid at its top.
    void anotherVolumeUsesItsOwnTrash()
    {
        Sandbox box;
        const QString volume = box.MakeFolder("volume");
        const QString image = box.FilePath("volume.img");
        QProcess::execute("truncate", { "-s", "8M", image });
        if (QProcess::execute("mkfs.ext4", { "-q", image }) != 0
            || QProcess::execute("mount", { "-o", "loop", image, volume }) != 0)
            QSKIP("cannot mount a disk image here");
        box.Write("volume/a.jpg", "picture");
        SystemFileOperations files;
        const bool trashed = files.TrashFile(volume + "a.jpg").ok();
        const bool inVolumeTrash
            = QFile::exists(volume + QStringLiteral(".Trash-%1/files/a.jpg").arg(::getuid()));
        QProcess::execute("umount", { volume });
        QVERIFY(trashed);
        QVERIFY(inVolumeTrash);
    }

    // GIO offers no trash on system-internal mounts such as tmpfs: the delete fails and
    // the file stays, rather than being removed for good.
    void aVolumeWithoutTrashKeepsTheFile()
    {
        Sandbox box;
        const QString volume = box.MakeFolder("volume");
        ScratchMount disk(volume, "size=1m");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        box.Write("volume/b.jpg", "picture");
        SystemFileOperations files;
        QCOMPARE(files.TrashFile(volume + "b.jpg").error, FileOpError::TrashUnavailable);
        QCOMPARE(box.Read("volume/b.jpg"), QByteArray("picture"));
    }

    // File systems that refuse RENAME_NOREPLACE, or hard links as well, and a flush that
    // fails: the move still never replaces, and a failure keeps the source.
    void refusedFlagsAndFailedFlushes()
    {
        if (!Probe::Available())
            QSKIP("strace is not installed");
        Sandbox box;
        box.Write("a.jpg", "picture");
        box.Write("taken.jpg", "other");
        const QString noFlag = "inject=renameat2:error=EINVAL";
        const int refused
            = Probe::Run({ noFlag }, { "move", box.FilePath("a.jpg"), box.FilePath("b.jpg") });
        if (refused == -1)
            QSKIP("strace cannot trace here");
        QCOMPARE(refused, 0);
        QVERIFY(!box.Exists("a.jpg"));
        QCOMPARE(box.Read("b.jpg"), QByteArray("picture"));

        QCOMPARE(
            Probe::Run({ noFlag }, { "move", box.FilePath("b.jpg"), box.FilePath("taken.jpg") }),
            1);
        QCOMPARE(box.Read("taken.jpg"), QByteArray("other"));
        QCOMPARE(box.Read("b.jpg"), QByteArray("picture"));

        // No hard links either: nothing can be published without the risk of replacing,
        // so the move fails and the picture stays where it was.
        QCOMPARE(Probe::Run({ noFlag, "inject=link:error=EPERM" },
                     { "move", box.FilePath("b.jpg"), box.FilePath("c.jpg") }),
            1);
        QCOMPARE(box.Read("b.jpg"), QByteArray("picture"));

        QCOMPARE(Probe::Run({ "inject=fsync:error=EIO" },
                     { "copy", box.FilePath("b.jpg"), box.FilePath("e.jpg") }),
            1);
        QVERIFY(!box.Exists("e.jpg"));
        QCOMPARE(box.Entries(), (QStringList { "b.jpg", "taken.jpg" }));
    }

    // Another program acts while a copy is under way (the probe's flush of the copy is
    // held back): a file of the target's name appears, or the source of a move to
    // another file system is replaced, edited or deleted. No picture is ever lost.
    void anotherProgramActsDuringACopy_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("act");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("source"); // afterwards; "-" for none
        QTest::addColumn<QByteArray>("target"); // "-" for none
        QTest::newRow("a file of the target's name appears during a copy")
            << "copy"
            << "appear" << 1 << int(FileOpError::TargetExists) << QByteArray("picture")
            << QByteArray("theirs");
        QTest::newRow("a file of the target's name appears during a move")
            << "move"
            << "appear" << 1 << int(FileOpError::TargetExists) << QByteArray("picture")
            << QByteArray("theirs");
        QTest::newRow("the source is replaced") << "move"
                                                << "replace" << 1 << int(FileOpError::SourceChanged)
                                                << QByteArray("edited") << QByteArray("-");
        // The edit may land before the copy's last read or after it: either way the
        // edited source stays, and the copy of what it was goes.
        QTest::newRow("the source is edited in place")
            << "move"
            << "edit" << 1 << int(FileOpError::SourceChanged) << QByteArray("picture, edited")
            << QByteArray("-");
        QTest::newRow("the source is deleted")
            << "move"
            << "delete" << 0 << int(FileOpError::None) << QByteArray("-") << QByteArray("picture");
    }
    void anotherProgramActsDuringACopy()
    {
        QFETCH(QString, operation);
        QFETCH(QString, act);
        QFETCH(int, exitCode);
        QFETCH(int, error);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, target);
        if (!Probe::Available())
            QSKIP("strace is not installed");
        Sandbox box;
        const QString other = box.MakeFolder("other");
        ScratchMount disk(other, "size=1m");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        box.Write("a.jpg", "picture");
        const QString from = box.FilePath("a.jpg");
        const QString to = other + "a.jpg";

        QProcess probe;
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        Probe::Start(probe, { "inject=fsync:delay_enter=1000000:when=1" }, { operation, from, to });
        QVERIFY(CopyWritten(other, 7));
        if (act == u"appear") {
            box.Write("other/a.jpg", "theirs");
        } else if (act == u"replace") {
            box.Write("edit.tmp", "edited");
            QVERIFY(::rename(QFile::encodeName(box.FilePath("edit.tmp")), QFile::encodeName(from))
                == 0);
        } else if (act == u"edit") {
            QFile file(from);
            QVERIFY(file.open(QIODevice::Append));
            file.write(", edited");
        } else {
            QVERIFY(QFile::remove(from));
        }
        const int code = Probe::Finish(probe);
        if (code == -1)
            QSKIP("strace cannot trace here");
        QCOMPARE(code, exitCode);
        if (exitCode != 0)
            QCOMPARE(probe.readAllStandardOutput().split(' ').first().toInt(), error);
        if (source == "-")
            QVERIFY(!box.Exists("a.jpg"));
        else
            QCOMPARE(box.Read("a.jpg"), source);
        if (target == "-") {
            QCOMPARE(box.Entries("other"), QStringList {});
        } else {
            QCOMPARE(box.Read("other/a.jpg"), target);
            QCOMPARE(box.Entries("other"), QStringList { "a.jpg" });
        }
    }

    // A copy killed part way leaves its temporary file; the next copy into that folder
    // removes it once it is old, by its exact name, and nothing else.
    void aKilledCopysLeftoverGoesWithTheNextCopy()
    {
        if (!Probe::Available())
            QSKIP("strace is not installed");
        Sandbox box;
        box.Write("a.jpg", "picture");
        box.MakeFolder("dest");
        const int killed = Probe::Run({ "inject=fsync:signal=SIGKILL:when=1" },
            { "copy", box.FilePath("a.jpg"), box.FilePath("dest/a.jpg") });
        if (killed == -1 && box.Entries("dest").isEmpty())
            QSKIP("strace cannot trace here");
        const QStringList left = box.Entries("dest");
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith(".vorn-copy-"));
        QVERIFY(Age(box.FilePath("dest/" + left.first()), 3600));
        const QStringList kept { ".vorn-copy-Fresh1", ".vorn-copy-notes", "vorn-copy-Ab12Cd" };
        for (const QString& name : kept)
            box.Write("dest/" + name, "mine");
        QVERIFY(Age(box.FilePath("dest/.vorn-copy-notes"), 3600));
        QVERIFY(Age(box.FilePath("dest/vorn-copy-Ab12Cd"), 3600));

        SystemFileOperations files;
        QVERIFY(files.CopyFile(box.FilePath("a.jpg"), box.FilePath("dest/b.jpg")));
        QCOMPARE(box.Entries("dest"),
            (QStringList { ".vorn-copy-Fresh1", ".vorn-copy-notes", "b.jpg", "vorn-copy-Ab12Cd" }));
    }

private:
    Sandbox dataHome_;
};

QTEST_GUILESS_MAIN(FileOperationsTest)
#include "tst_file_operations.moc"
