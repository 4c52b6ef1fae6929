#include "SortingFixture.h"
#include "browse/Navigation.h"
#include "sort/KeyCommands.h"
#include "sort/UndoCommand.h"
#include "sort/UndoHistory.h"

#include <QDir>
#include <QTest>

#include <algorithm>

using namespace vorn;
using namespace vorn::test;

namespace {

// A camera's RAW and JPEG with the sidecars of two editors, and a JPEG alone after
// them. The RAW's bytes need not decode: its JPEG is what is shown.
const QStringList kShot { "IMG_0001.CR2", "IMG_0001.CR2.xmp", "IMG_0001.JPG", "IMG_0001.xmp" };

struct Shots : Sorting {
    Shots()
        : Sorting(kShot + QStringList { "IMG_0002.JPG" })
    {
        stores.Undo.Load();
    }

    QStringList Files(const QString& folder) const
    {
        QStringList names = base.Entries(folder);
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Undo() { return undo.UndoNewest(); }
    // The contents of every file of the shot, by name, to tell whether each came back.
    QList<QByteArray> Contents(const QString& folder) const
    {
        QList<QByteArray> contents;
        for (const QString& name : kShot)
            contents << base.Read(folder + name);
        return contents;
    }

    UndoCommand undo { context, stores.Undo, browser, files, window };
    Navigation navigation { context, browser, window };
    KeyCommands keys { context, stores.Undo, browser, navigation, transfer, commands, window };
};

QStringList Sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The files of one shot (a RAW, its JPEG, their sidecars) are one entry, sent, copied,
// deleted and taken back together, every one or none.
class ShotsTest : public QObject {
    Q_OBJECT

    Sandbox trashHome_;

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome_.Path() + "data")); }

    void theShotIsOneEntry()
    {
        Shots s;
        QCOMPARE(s.list.ImageNames, (QStringList { "IMG_0001.JPG", "IMG_0002.JPG" }));
        QCOMPARE(s.list.CompanionNames(1),
            (QStringList { "IMG_0001.CR2", "IMG_0001.CR2.xmp", "IMG_0001.xmp" }));
    }

    // Every file keeps its own ending under the name the rule gives the picture, and a
    // number or name is free only when it is free for every file; one undo takes the
    // whole shot back, and the journal holds it as one operation.
    void theShotGoesWholeUnderEveryRule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("there"); // in the slot's folder before
        QTest::addColumn<QStringList>("after"); // in the slot's folder after
        QTest::newRow("its own name") << "same" << QStringList {} << kShot;
        QTest::newRow("copied") << "copy" << QStringList {} << kShot;
        QTest::newRow("the slot's numbering, a sidecar's number taken")
            << "numbered" << QStringList { "cat_001.xmp" }
            << QStringList { "cat_001.xmp", "cat_002.CR2", "cat_002.CR2.xmp", "cat_002.JPG",
                   "cat_002.xmp" };
        QTest::newRow("a number appended, only the sidecar's name taken")
            << "append" << QStringList { "IMG_0001.xmp" }
            << QStringList { "IMG_0001.xmp", "IMG_0001_001.CR2", "IMG_0001_001.CR2.xmp",
                   "IMG_0001_001.JPG", "IMG_0001_001.xmp" };
        QTest::newRow("overwritten, only the RAW's name taken")
            << "overwrite" << QStringList { "IMG_0001.CR2" } << kShot;
        QTest::newRow("asked, as only a sidecar's name is taken, and kept")
            << "ask" << QStringList { "IMG_0001.CR2.xmp" } << kShot;
    }
    void theShotGoesWholeUnderEveryRule()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, there);
        QFETCH(QStringList, after);
        Shots s;
        for (const QString& name : there)
            s.base.Write("dest/" + name, "already there");
        const QList<QByteArray> contents = s.Contents("src/");
        if (rule == u"copy")
            s.context.State.TransferMode = 1;
        if (rule == u"numbered") {
            DestinationSlot& slot = s.context.Slots.Slot(0, 0);
            slot.EnableNum = 1;
            slot.NumName = "cat";
        }
        s.options.owMode = rule == u"append" ? 2 : rule == u"overwrite" ? 1 : 0;
        s.prompts.answerDuplicate = [](DuplicateNameDialog& dialog) {
            QVERIFY(dialog.ExtensionText.contains("+CR2.xmp"));
            dialog.Command1_Click(DuplicateNameDialog::ConfirmButton);
        };

        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.Files("dest"), after);
        QCOMPARE(s.prompts.duplicateQuestions, rule == u"ask" ? 1 : 0);
        QCOMPARE(s.Messages(), QStringList {});
        if (rule == u"copy") {
            QCOMPARE(s.Files("src"), Sorted(kShot + QStringList { "IMG_0002.JPG" }));
        } else {
            QCOMPARE(s.Files("src"), QStringList { "IMG_0002.JPG" });
            QCOMPARE(s.list.ImageNames, QStringList { "IMG_0002.JPG" });
        }
        UndoHistory journal(s.context.ConfigFolder + "元に戻す.journal");
        journal.Load();
        QVERIFY(!journal.IsEmpty());
        QCOMPARE(journal.Newest().Files(), s.stores.Undo.Newest().Files());
        QCOMPARE(journal.Newest().companions.size(), 3);

        QVERIFY(s.Undo());
        QCOMPARE(s.Contents("src/"), contents);
        QCOMPARE(s.Files("dest"), Sorted(there));
        for (const QString& name : there)
            QCOMPARE(s.base.Read("dest/" + name), QByteArray("already there"));
        QCOMPARE(s.list.ImageNames, (QStringList { "IMG_0001.JPG", "IMG_0002.JPG" }));
        QCOMPARE(s.Current(), QStringLiteral("IMG_0001.JPG"));
        QCOMPARE(s.list.CompanionNames(1).size(), 3);
        QVERIFY(s.stores.Undo.IsEmpty());
    }

    void aDeletedShotGoesToTheTrashWholeAndComesBack()
    {
        Shots s;
        const QList<QByteArray> contents = s.Contents("src/");
        s.options.DelCaution = 1;
        s.prompts.answerOk = true;
        s.keys.comDelete_Click();
        QCOMPARE(s.prompts.questions.size(), 1);
        QVERIFY2(s.prompts.questions[0].text.contains("+CR2 +CR2.xmp +xmp"),
            qPrintable(s.prompts.questions[0].text));
        QCOMPARE(s.Files("src"), QStringList { "IMG_0002.JPG" });
        QVERIFY(s.Undo());
        QCOMPARE(s.Contents("src/"), contents);
        QCOMPARE(s.list.CompanionNames(1).size(), 3);
    }

    // When one file cannot go, those that went before it come back, nothing is
    // journalled, and the user is told which file failed and why.
    void aFileThatCannotGoLeavesTheShotWhereItWas_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failing"); // relative to the sandbox
        QTest::newRow("a move") << "move"
                                << "dest/IMG_0001.xmp";
        QTest::newRow("a copy") << "copy"
                                << "dest/IMG_0001.xmp";
        QTest::newRow("a delete") << "delete"
                                  << "src/IMG_0001.xmp";
        // No fault made up: a folder of a sidecar's name that nothing may replace.
        QTest::newRow("a folder in the way") << "folder"
                                             << "";
    }
    void aFileThatCannotGoLeavesTheShotWhereItWas()
    {
        QFETCH(QString, action);
        QFETCH(QString, failing);
        Shots s;
        if (!failing.isEmpty())
            s.files.failing = s.base.FilePath(failing);
        if (action == u"folder")
            s.base.MakeFolder("dest/IMG_0001.xmp");
        const QList<QByteArray> contents = s.Contents("src/");
        if (action == u"copy")
            s.context.State.TransferMode = 1;
        if (action == u"delete")
            s.keys.comDelete_Click();
        else
            s.transfer.TransferCurrentImage(0);

        QCOMPARE(s.Contents("src/"), contents);
        QCOMPARE(
            s.Files("dest"), action == u"folder" ? QStringList { "IMG_0001.xmp" } : QStringList {});
        QCOMPARE(s.list.ImageNames, (QStringList { "IMG_0001.JPG", "IMG_0002.JPG" }));
        QVERIFY(s.stores.Undo.IsEmpty());
        QVERIFY(!s.context.State.JustCopied);
        QCOMPARE(s.Messages().size(), 1);
        const QString message = s.Messages().first();
        QVERIFY2(message.contains("IMG_0001.xmp") && message.contains("同じ撮影のファイルはどれも"),
            qPrintable(message));
    }

    // A read-only file in the way of one member keeps the whole shot where it was, and
    // the files of the other members' names that the user chose to overwrite stay too,
    // also when an overwrite removes them for good.
    void aReadOnlyFileInTheWayKeepsEveryFileInTheSlot_data()
    {
        QTest::addColumn<int>("delTrash");
        QTest::addColumn<bool>("copy");
        QTest::newRow("moved, to the trash") << 0 << false;
        QTest::newRow("moved, for good") << 1 << false;
        QTest::newRow("copied, for good") << 1 << true;
    }
    void aReadOnlyFileInTheWayKeepsEveryFileInTheSlot()
    {
        QFETCH(int, delTrash);
        QFETCH(bool, copy);
        Shots s;
        for (const QString& name : kShot)
            s.base.Write("dest/" + name, "already there " + name.toUtf8());
        QVERIFY(QFile::setPermissions(s.base.FilePath("dest/IMG_0001.xmp"), QFile::ReadOwner));
        const QList<QByteArray> contents = s.Contents("src/");
        const QList<QByteArray> there = s.Contents("dest/");
        s.options.owMode = 1;
        s.options.DelTrash = delTrash;
        s.context.State.TransferMode = copy ? 1 : 0;

        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.Contents("src/"), contents);
        QCOMPARE(s.Contents("dest/"), there);
        QVERIFY(s.stores.Undo.IsEmpty());
        QCOMPARE(s.Messages().size(), 1);
        QVERIFY2(s.Messages().first().contains("IMG_0001.xmp"), qPrintable(s.Messages().first()));
    }

    // Replaced for good, the files in the way are gone once the shot is in, and none is
    // lost when a file of the shot fails after another had replaced its own.
    void filesReplacedForGoodAreGoneOnlyOnceTheShotIsIn()
    {
        for (const bool fails : { false, true }) {
            Shots s;
            s.options.owMode = 1;
            s.options.DelTrash = 1;
            s.base.Write("dest/IMG_0001.JPG", "old picture");
            s.base.Write("dest/IMG_0001.xmp", "old edit");
            const QList<QByteArray> contents = s.Contents("src/");
            if (fails)
                s.files.failing = s.base.FilePath("dest/IMG_0001.xmp");
            s.transfer.TransferCurrentImage(0);
            const QDir trash(trashHome_.FilePath("data/Trash/files"));
            QCOMPARE(trash.entryList(QDir::Files | QDir::Hidden), QStringList {});
            QCOMPARE(QDir(trashHome_.FilePath("data/Trash/info")).entryList(QDir::Files),
                QStringList {});
            if (fails) {
                QCOMPARE(s.Contents("src/"), contents);
                QCOMPARE(s.base.Read("dest/IMG_0001.JPG"), QByteArray("old picture"));
                QCOMPARE(s.base.Read("dest/IMG_0001.xmp"), QByteArray("old edit"));
                QVERIFY(s.files.calls.contains("restore " + s.base.FilePath("dest/IMG_0001.JPG")));
            } else {
                QCOMPARE(s.Files("dest"), kShot);
                QCOMPARE(s.Messages(), QStringList {});
                QVERIFY(s.files.calls.contains("purge " + s.base.FilePath("dest/IMG_0001.JPG")));
            }
        }
    }

    // An undo checks every file before it moves any: one that another program changed
    // meanwhile keeps the whole shot where it is.
    void anUndoWaitsForEveryFileOfTheShot()
    {
        Shots s;
        s.transfer.TransferCurrentImage(0);
        s.base.Write("dest/IMG_0001.CR2", "edited since");
        QVERIFY(!s.Undo());
        QCOMPARE(s.Files("dest"), kShot);
        QCOMPARE(s.prompts.questions.size(), 1);
        QVERIFY(s.prompts.questions[0].text.contains("IMG_0001.CR2"));
        QVERIFY(!s.stores.Undo.IsEmpty());
    }

    // When one file's way back fails after the checks, the files not yet back stay on
    // offer: the next undo takes them back, and nothing is lost on the way.
    void aFileThatCannotComeBackStaysOnOffer()
    {
        Shots s;
        const QList<QByteArray> contents = s.Contents("src/");
        s.transfer.TransferCurrentImage(0);
        s.files.failing = s.base.FilePath("src/IMG_0001.CR2.xmp");
        QVERIFY(!s.Undo());
        QCOMPARE(s.Files("dest"), (QStringList { "IMG_0001.CR2.xmp", "IMG_0001.xmp" }));
        QCOMPARE(s.prompts.questions.size(), 1);
        QVERIFY(s.prompts.questions[0].text.contains("IMG_0001.CR2.xmp"));
        QCOMPARE(s.Current(), QStringLiteral("IMG_0001.JPG"));
        s.files.failing.clear();
        QVERIFY(s.Undo());
        QCOMPARE(s.Contents("src/"), contents);
        QCOMPARE(s.Files("dest"), QStringList {});
        QVERIFY(s.stores.Undo.IsEmpty());
        QCOMPARE(s.list.CompanionNames(1).size(), 3);
    }

    // An undo that fails at the picture itself leaves the operation on offer as it was:
    // when it then succeeds, the slot's remembered number is given back too.
    void anUndoThatMovedNothingKeepsTheRememberedNumber()
    {
        Shots s;
        DestinationSlot& slot = s.context.Slots.Slot(0, 0);
        slot.EnableNum = 1;
        slot.NumName = "cat";
        slot.NextNum = 7;
        s.options.owMemIndSeqNum = 1;
        s.transfer.TransferCurrentImage(0);
        QVERIFY(s.base.Exists("dest/cat_007.JPG"));
        QCOMPARE(slot.NextNum, 8);
        s.files.failing = s.base.FilePath("src/IMG_0001.JPG");
        QVERIFY(!s.Undo());
        QCOMPARE(s.Files("dest").size(), 4);
        QCOMPARE(slot.NextNum, 8);
        s.files.failing.clear();
        QVERIFY(s.Undo());
        QCOMPARE(s.Files("dest"), QStringList {});
        QCOMPARE(slot.NextNum, 7);
        QVERIFY(s.stores.Undo.IsEmpty());
    }

    // With the option off, every file is what it was before shots: the sidecars stay
    // behind and the RAW is a picture of its own where it can be shown.
    void withTheOptionOffEveryFileIsAlone()
    {
        Shots s;
        s.context.Formats = PictureFormats({ ".cr2" });
        s.options.GroupShotFiles = 0;
        s.browser.ListAgain();
        QCOMPARE(
            s.list.ImageNames, (QStringList { "IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.JPG" }));
        QVERIFY(s.list.Companions.isEmpty());
        s.list.CurrentIndex = 2;
        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.Files("dest"), QStringList { "IMG_0001.JPG" });
        // Turned on again, the RAW on show becomes its shot's entry.
        s.options.GroupShotFiles = 1;
        s.list.CurrentIndex = 1;
        s.base.Write("src/IMG_0001.JPG", "back");
        s.browser.ListAgain();
        QCOMPARE(s.list.ImageNames, (QStringList { "IMG_0001.JPG", "IMG_0002.JPG" }));
        QCOMPARE(s.Current(), QStringLiteral("IMG_0001.JPG"));
    }
};

QTEST_GUILESS_MAIN(ShotsTest)
#include "tst_shots.moc"
