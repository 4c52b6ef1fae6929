#include "SortingFixture.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

// Copy, move and delete for the commands: optical drives are refused with the
// operation's own message; every other failure is reported once and returns false.
class FileCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome_.Path() + "data")); }

    void opticalDrivesAreRefused_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("sourceOptical");
        QTest::addColumn<bool>("destinationOptical");
        QTest::addColumn<QString>("message"); // empty: the work is done
        QTest::newRow("copy from a disc") << "copy" << true << false << "";
        QTest::newRow("copy onto a disc")
            << "copy" << false << true << "指定のメディアへのコピーはできません。";
        QTest::newRow("move from a disc")
            << "move" << true << false << "指定のメディアからの移動はできません。";
        QTest::newRow("move onto a disc")
            << "move" << false << true << "指定のメディアへの移動はできません。";
        QTest::newRow("both: the source speaks")
            << "move" << true << true << "指定のメディアからの移動はできません。";
        QTest::newRow("delete on a disc")
            << "delete" << true << false << "指定のメディアのファイルは削除はできません。";
    }
    void opticalDrivesAreRefused()
    {
        QFETCH(QString, operation);
        QFETCH(bool, sourceOptical);
        QFETCH(bool, destinationOptical);
        QFETCH(QString, message);
        Sorting s;
        if (sourceOptical)
            s.drives.opticalFolders << s.source;
        if (destinationOptical)
            s.drives.opticalFolders << s.destination;
        const QString picture = s.source + "a.jpg";
        bool done = false;
        if (operation == u"copy")
            done = s.commands.CopyImageFile(picture, s.destination);
        else if (operation == u"move")
            done = s.commands.MoveImageFile(picture, s.destination + "renamed.jpg");
        else
            done = s.commands.DeleteImageFile(picture);
        QCOMPARE(done, message.isEmpty());
        QCOMPARE(s.Messages(), message.isEmpty() ? QStringList {} : QStringList { message });
        if (!done) {
            QVERIFY(s.files.calls.isEmpty());
            QVERIFY(s.base.Exists("src/a.jpg"));
            QCOMPARE(s.base.Entries("dest"), QStringList {});
        }
    }

    // A copy keeps the name inside a folder, and replaces only the file the user chose
    // to overwrite (to the trash, or for good as DelTrash says).
    void copyReplacesOnlyTheChosenFileAndKeepsTheNameInAFolder()
    {
        Sorting s;
        s.base.Write("dest/a.jpg", "old");
        QVERIFY(!s.commands.CopyImageFile(s.source + "a.jpg", s.destination));
        QCOMPARE(s.Messages(),
            QStringList { "ファイルをコピーできませんでした。\n" + s.source
                + "a.jpg\n同じ名前のファイルが既にあります。" });
        QCOMPARE(s.base.Read("dest/a.jpg"), QByteArray("old"));
        s.options.DelTrash = 1;
        QVERIFY(s.commands.CopyImageFile(
            s.source + "a.jpg", s.destination, IdentifyFile(s.destination + "a.jpg")));
        QCOMPARE(s.base.Read("dest/a.jpg"), s.base.Read("src/a.jpg"));
        QVERIFY(s.commands.CopyImageFile(s.source + "a.jpg", s.destination + "b.jpg"));
        QVERIFY(s.base.Exists("dest/b.jpg"));
    }

    void deleteGoesToTheTrashOrAway()
    {
        Sorting s;
        QVERIFY(s.commands.DeleteImageFile(s.source + "a.jpg"));
        QCOMPARE(s.files.calls, QStringList { "trash " + s.source + "a.jpg" });
        QVERIFY(QFile::exists(trashHome_.FilePath("data/Trash/files/a.jpg")));

        s.options.DelTrash = 1; // read at each call
        QVERIFY(s.commands.DeleteImageFile(s.source + "b.jpg"));
        QCOMPARE(s.files.calls.last(), "remove " + s.source + "b.jpg");
        QVERIFY(!s.base.Exists("src/b.jpg"));
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // A failed delete is reported as one, never as done.
    void aFailedDeleteSaysWhatAndWhy()
    {
        Sorting s;
        QVERIFY(!s.commands.DeleteImageFile(s.source + "gone.jpg"));
        QCOMPARE(s.Messages(),
            QStringList { "ファイルを削除できませんでした。\n" + s.source
                + "gone.jpg\nファイルが見つかりません。" });

        ScratchMount volume(s.destination, "size=1m");
        if (!volume.Mounted())
            QSKIP("cannot mount a small file system here");
        s.base.Write("dest/x.jpg", "x");
        QVERIFY(!s.commands.DeleteImageFile(s.destination + "x.jpg"));
        QVERIFY(s.Messages().last().endsWith("このドライブのファイルはごみ箱に入れられません。"));
        QVERIFY(s.base.Exists("dest/x.jpg"));
    }

    // A change that went in but whose folder could not be flushed stands, and the user
    // is told that much: it is not reported as a failure. The caller hears that it was
    // done before the warning shows, so that a crash while it is open loses no undo.
    void anUnflushedChangeIsReportedAsDone()
    {
        struct Unflushed final : FileOperations {
            FileOpResult Done() { return { FileOpError::None, "I/O error", true }; }
            FileOpResult CopyFile(const QString&, const QString&, const std::optional<Overwrite>&,
                CopyProgress*) override
            {
                return Done();
            }
            FileOpResult MoveFile(const QString&, const QString&, const std::optional<Overwrite>&,
                CopyProgress*) override
            {
                return Done();
            }
            FileOpResult TrashFile(const QString&) override { return Done(); }
            FileOpResult RemoveFile(const QString&) override { return Done(); }
            FileOpResult RestoreFromTrash(const QString&, const TrashedItem&) override
            {
                return Done();
            }
            FileOpResult PurgeFromTrash(const QString&, const TrashedItem&) override
            {
                return Done();
            }
        } files;
        Sorting s;
        ImageFileOperations commands { files, s.drives, s.prompts, s.options };
        int shownBeforeDone = -1;
        QVERIFY(commands.MoveImageFile(s.source + "a.jpg", s.destination, std::nullopt,
            [&](const FileOpResult&) { shownBeforeDone = int(s.Messages().size()); }));
        QCOMPARE(shownBeforeDone, 0);
        QCOMPARE(s.Messages(),
            QStringList {
                "ディスクへの書き込みを確認できませんでした。\n" + s.source + "a.jpg\nI/O error" });
    }

private:
    Sandbox trashHome_;
};

QTEST_GUILESS_MAIN(FileCommandsTest)
#include "tst_file_commands.moc"
