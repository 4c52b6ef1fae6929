#include "SortingFixture.h"
#include "pages/PageSelection.h"
#include "sort/SequenceNumbers.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

class TransferTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome_.Path() + "data")); }

    void nothingShownNothingDone()
    {
        Sorting s;
        s.context.State.PictureLoaded = false;
        s.transfer.TransferCurrentImage(0);
        Sorting empty(QStringList {});
        empty.transfer.TransferCurrentImage(0);
        QVERIFY(s.files.calls.isEmpty() && empty.files.calls.isEmpty());
        QVERIFY(s.prompts.messages.isEmpty() && empty.prompts.messages.isEmpty());
        QCOMPARE(s.base.Entries("dest"), QStringList {});
    }

    // The checks come in this order, each ending the transfer with nothing changed
    // when the user does not answer OK.
    void checksComeInOrder_data()
    {
        QTest::addColumn<bool>("sourceGone");
        QTest::addColumn<QString>("folder"); // "@": the destination folder
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("question");
        QTest::newRow("source gone comes first")
            << true << "" << 0 << "指定の画像ファイルが見当たりません"
            << "";
        QTest::newRow("no folder path")
            << false << "" << 0 << ""
            << "3 番にはフォルダが登録されていません。\n\nフォルダ設定を開いて登録しますか？";
        QTest::newRow("folder deleted")
            << false << "/nowhere/at/all" << 0 << ""
            << "転送先フォルダが見つかりません。\n\n3. slot 3\n/nowhere/at/all\n\n"
               "フォルダを作成して転送しますか？";
        QTest::newRow("unknown same-name mode")
            << false << "@" << 7 << "対応していない上書き対応モードです"
            << "";
    }
    void checksComeInOrder()
    {
        QFETCH(bool, sourceGone);
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, question);
        Sorting s;
        s.AddPicture("dest/a.jpg");
        s.SetSlot(3, folder == u"@" ? s.destination : folder);
        s.options.owMode = mode;
        if (sourceGone)
            QFile::remove(s.source + "a.jpg");
        s.transfer.TransferCurrentImage(3);
        QCOMPARE(s.Messages(), message.isEmpty() ? QStringList {} : QStringList { message });
        QStringList asked;
        for (const auto& q : s.prompts.questions)
            asked << q.text;
        QCOMPARE(asked, question.isEmpty() ? QStringList {} : QStringList { question });
        QVERIFY(s.files.calls.isEmpty());
        QCOMPARE(s.list.ImageCount(), 3);
        QVERIFY(s.window.editedSlots.isEmpty());
        QVERIFY(!QFileInfo::exists("/nowhere"));
    }

    // A slot whose folder has gone offers to make it: OK makes every missing folder of
    // the path and the picture goes on into it; Cancel leaves all as it was.
    void aMissingFolderIsMadeWhenTheUserSaysSo_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void aMissingFolderIsMadeWhenTheUserSaysSo()
    {
        QFETCH(bool, ok);
        Sorting s;
        const QString gone = s.base.FilePath("dest/trip/2024/");
        s.SetSlot(3, gone).FolderName = QStringLiteral("旅行");
        s.prompts.answerOk = ok;
        s.transfer.TransferCurrentImage(3);
        QCOMPARE(s.prompts.questions.size(), 1);
        QVERIFY(s.prompts.questions[0].text.contains("\n3. 旅行\n" + gone + "\n"));
        QVERIFY(s.Messages().isEmpty());
        QCOMPARE(s.base.Entries("dest/trip/2024"), ok ? QStringList { "a.jpg" } : QStringList {});
        QCOMPARE(s.base.Exists("dest/trip"), ok);
        QCOMPARE(s.base.Exists("src/a.jpg"), !ok);
        QCOMPARE(s.list.ImageCount(), ok ? 2 : 3);
    }

    // A folder that cannot be made (a file stands in its path) is named with the
    // reason, and the picture stays.
    void aFolderThatCannotBeMadeIsReported()
    {
        Sorting s;
        s.base.Write("dest/file", "x");
        const QString blocked = s.base.FilePath("dest/file/sub");
        s.SetSlot(3, blocked);
        s.prompts.answerOk = true;
        s.transfer.TransferCurrentImage(3);
        QCOMPARE(s.Messages().size(), 1);
        QVERIFY2(s.Messages()[0].startsWith("フォルダを作成できませんでした。\n" + blocked + "\n"),
            qPrintable(s.Messages()[0]));
        QCOMPARE(s.Messages()[0].count(u'\n'), 2); // and a reason after the path
        QVERIFY(s.files.calls.isEmpty());
        QVERIFY(s.base.Exists("src/a.jpg"));
    }

    // An empty slot's key offers its folder editor; what the editor registered shows in
    // the folder list. The picture waits for the next key.
    void anEmptySlotOffersItsFolderEditor_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("registered");
        QTest::newRow("cancel") << false << false;
        QTest::newRow("ok, editor cancelled") << true << false;
        QTest::newRow("ok, folder registered") << true << true;
    }
    void anEmptySlotOffersItsFolderEditor()
    {
        QFETCH(bool, ok);
        QFETCH(bool, registered);
        Sorting s;
        s.prompts.answerOk = ok;
        s.window.editorStores = registered;
        s.transfer.TransferCurrentImage(7);
        QCOMPARE(s.prompts.questions.size(), 1);
        QVERIFY(s.prompts.questions[0].text.startsWith("7 番に"));
        QCOMPARE(s.window.editedSlots, ok ? QList<int> { 7 } : QList<int> {});
        QCOMPARE(s.window.folderRefreshes, registered ? 1 : 0);
        QVERIFY(s.files.calls.isEmpty());
        QCOMPARE(s.list.ImageCount(), 3);
    }

    void aMovedPictureLeavesTheListAndTheNextComesUp()
    {
        Sorting s;
        s.transfer.TransferCurrentImage(0);
        QVERIFY(s.base.Exists("dest/a.jpg"));
        QVERIFY(!s.base.Exists("src/a.jpg"));
        QCOMPARE(s.list.ImageNames, (QStringList { "b.jpg", "c.jpg" }));
        QCOMPARE(s.Current(), QStringLiteral("b.jpg"));
        QVERIFY(s.context.State.PictureLoaded);
        QCOMPARE(s.window.statusUpdates, 1);

        s.list.CurrentIndex = 2; // the last one: the first comes up
        s.browser.LoadImage(s.list.ImagePath(2));
        QVERIFY(s.browser.WaitForPicture());
        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.Current(), QStringLiteral("b.jpg"));

        s.transfer.TransferCurrentImage(0); // the only one: an empty list, a cleared view
        QCOMPARE(s.list.ImageCount(), 0);
        QCOMPARE(s.list.CurrentIndex, 0);
        QCOMPARE(s.context.State.PictureLoaded, false);
        QCOMPARE(s.base.Entries("dest"), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // Hidden pictures are listed and shown like the others, so they can be sent too,
    // and a hidden file of the same name at the destination is in the way like any other.
    void aHiddenPictureIsSentLikeAnyOther()
    {
        Sorting s({ ".hidden.jpg", "b.jpg" });
        s.base.Write("dest/.hidden.jpg", "old");
        s.options.owMode = 2;
        QCOMPARE(s.Current(), QStringLiteral(".hidden.jpg"));
        s.transfer.TransferCurrentImage(0);
        QVERIFY(s.prompts.messages.isEmpty());
        QVERIFY(!s.base.Exists("src/.hidden.jpg"));
        QCOMPARE(s.base.Read("dest/.hidden.jpg"), QByteArray("old"));
        QVERIFY(s.base.Exists("dest/.hidden_001.jpg"));
        QCOMPARE(s.Current(), QStringLiteral("b.jpg"));
    }

    // Whatever the settings in memory say, the picture lands directly in the slot's
    // folder under a plain name, or nowhere.
    void aTargetOutsideTheSlotFolderIsRefused_data()
    {
        QTest::addColumn<QString>("numName");
        QTest::addColumn<QString>("connect");
        QTest::newRow("a slash in the number name") << "sub/x"
                                                    << "_";
        QTest::newRow("up and out") << "../x"
                                    << "_";
        QTest::newRow("a slash in the connect text") << "x"
                                                     << "/";
    }
    void aTargetOutsideTheSlotFolderIsRefused()
    {
        QFETCH(QString, numName);
        QFETCH(QString, connect);
        Sorting s;
        s.base.MakeFolder("dest/sub");
        s.base.MakeFolder("dest/x");
        DestinationSlot& slot = s.SetSlot(2, s.destination);
        slot.EnableNum = 1;
        slot.NumName = numName;
        s.options.owConnectText = connect;
        s.transfer.TransferCurrentImage(2);
        QCOMPARE(s.Messages().size(), 1);
        QVERIFY(s.Messages().first().startsWith("このファイル名では転送できません\n"));
        QVERIFY(s.files.calls.isEmpty());
        QCOMPARE(s.list.ImageCount(), 3);
    }

    // Copy mode marks the picture as copied: the same slot again does nothing, another
    // slot copies too, and a page change clears the mark.
    void copyMarksTheSlot()
    {
        Sorting s;
        const QString second = s.base.MakeFolder("second");
        s.SetSlot(1, second);
        s.SetSlot(1, second, 1);
        s.context.State.TransferMode = 1;
        s.transfer.TransferCurrentImage(0);
        QVERIFY(s.base.Exists("dest/a.jpg") && s.base.Exists("src/a.jpg"));
        QVERIFY(s.context.State.JustCopied);
        QCOMPARE(s.context.State.CopiedSlot, 0);
        QFile::remove(s.destination + "a.jpg");
        s.transfer.TransferCurrentImage(0);
        QVERIFY(!s.base.Exists("dest/a.jpg"));

        s.transfer.TransferCurrentImage(1);
        QVERIFY(s.base.Exists("second/a.jpg"));
        QCOMPARE(s.context.State.CopiedSlot, 1);
        QFile::remove(second + "a.jpg");

        const int updates = s.window.statusUpdates;
        SelectPage(s.context, s.window, 1);
        QVERIFY(!s.context.State.JustCopied);
        QCOMPARE(s.window.statusUpdates, updates + 1);
        s.transfer.TransferCurrentImage(1);
        QVERIFY(s.base.Exists("second/a.jpg"));
        QCOMPARE(s.list.ImageCount(), 3);
    }

    void slotNumbering_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("numName");
        QTest::addColumn<int>("remember");
        QTest::addColumn<int>("nextNum");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("nextAfter");
        QTest::newRow("any extension counts")
            << "a.jpg"
            << "cat" << 0 << 40 << QStringList { "cat_001.png" } << "cat_002.jpg" << 40;
        QTest::newRow("a dotted name counts")
            << "a.jpg"
            << "cat" << 0 << 1 << QStringList { "cat_001.tar.gz" } << "cat_002.jpg" << 1;
        QTest::newRow("no number name")
            << "a.jpg"
            << "" << 0 << 1 << QStringList { "001.png" } << "002.jpg" << 1;
        QTest::newRow("remembered number")
            << "a.jpg"
            << "cat" << 1 << 7 << QStringList { "cat_001.jpg" } << "cat_007.jpg" << 8;
        QTest::newRow("remembered, taken")
            << "a.jpg"
            << "cat" << 1 << 7 << QStringList { "cat_007" } << "cat_008.jpg" << 9;
        QTest::newRow("hidden files do not count")
            << "a.jpg"
            << "cat" << 0 << 1 << QStringList { ".cat_001.jpg" } << "cat_001.jpg" << 1;
        // The extension kept is the picture's own, however long.
        QTest::newRow("a phone's HEIC")
            << "IMG_0001.HEIC"
            << "cat" << 0 << 1 << QStringList { "cat_002.jpeg" } << "cat_001.HEIC" << 1;
        QTest::newRow("a four-letter extension is taken")
            << "b.webp"
            << "cat" << 0 << 2 << QStringList { "cat_001.jpeg" } << "cat_002.webp" << 2;
    }
    void slotNumbering()
    {
        QFETCH(QString, picture);
        QFETCH(QString, numName);
        QFETCH(int, remember);
        QFETCH(int, nextNum);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QFETCH(int, nextAfter);
        Sorting s({ picture });
        // The fixture has no plug-ins; a plug-in's picture counts as shown all the same.
        s.context.State.PictureLoaded = true;
        for (const QString& name : present)
            s.base.Write("dest/" + name, "x");
        DestinationSlot& slot = s.SetSlot(2, s.destination);
        slot = { slot.FolderName, slot.FolderPath, 1, numName, nextNum };
        s.options.owMemIndSeqNum = remember;
        // The folder editor shows the very name the transfer then gives.
        QCOMPARE(NextNumberedNameOnShow(s.context, slot), expected);
        s.transfer.TransferCurrentImage(2);
        QVERIFY(s.base.Exists("dest/" + expected));
        QCOMPARE(slot.NextNum, nextAfter);
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // Which names take a number, for the prefix "cat_" and three digits.
    void takenNumbersFollowTheSpelling_data()
    {
        QTest::addColumn<QString>("entry"); // a trailing '/' makes a folder
        QTest::addColumn<bool>("anyExtension");
        QTest::addColumn<int>("taken"); // -1: none
        QTest::newRow("padded") << "cat_012.jpg" << true << 12;
        QTest::newRow("no extension") << "cat_012" << true << 12;
        QTest::newRow("double extension") << "cat_012.tar.gz" << true << 12;
        QTest::newRow("written in full") << "cat_1000.jpg" << true << 1000;
        QTest::newRow("too many zeros") << "cat_0012.jpg" << true << -1;
        QTest::newRow("too few digits") << "cat_01.jpg" << true << -1;
        QTest::newRow("letters after the number") << "cat_016x.jpg" << true << -1;
        QTest::newRow("a folder with the exact name") << "cat_013.jpg/" << true << 13;
        QTest::newRow("a folder with the stem only") << "cat_014/" << true << -1;
        QTest::newRow("exact: same extension") << "cat_017.jpg" << false << 17;
        QTest::newRow("exact: another extension") << "cat_017.png" << false << -1;
        QTest::newRow("exact: no extension") << "cat_017" << false << -1;
    }
    void takenNumbersFollowTheSpelling()
    {
        QFETCH(QString, entry);
        QFETCH(bool, anyExtension);
        QFETCH(int, taken);
        Sandbox box;
        if (entry.endsWith(u'/'))
            box.MakeFolder(entry);
        else
            box.Write(entry, "x");
        const TakenNumbers numbers(box.Path(), "cat_", 3,
            anyExtension ? TakenNumbers::Ending::AnyExtension
                         : TakenNumbers::Ending::ExactExtension,
            { ".jpg" });
        for (int n : { 12, 13, 14, 16, 17, 1000 })
            QCOMPARE(numbers.IsTaken(n), n == taken);
        QCOMPARE(numbers.FirstFree(taken < 0 ? 5 : taken),
            std::optional<int>(taken < 0 ? 5 : taken + 1));
    }

    void whenEveryNumberIsTakenNothingIsWritten()
    {
        Sorting s;
        s.base.Write("dest/cat_999999.gif", "x");
        DestinationSlot& slot = s.SetSlot(2, s.destination);
        slot = { slot.FolderName, slot.FolderPath, 1, "cat", 999999 };
        s.options.owMemIndSeqNum = 1;
        s.transfer.TransferCurrentImage(2);
        QCOMPARE(s.Messages(), QStringList { "これ以上は振り分けられません" });
        QCOMPARE(s.base.Entries("dest"), QStringList { "cat_999999.gif" });
        QCOMPARE(slot.NextNum, 999999);
    }

    // owMode 0: the user answers the dialog.
    void theDialogDecidesTheName_data()
    {
        QTest::addColumn<QString>("typed"); // "-": cancel; "": confirm unchanged
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("oldTrashed");
        QTest::newRow("keep the name: overwrite") << ""
                                                  << "a.jpg" << true;
        QTest::newRow("another name") << "renamed"
                                      << "renamed.jpg" << false;
        QTest::newRow("cancel") << "-"
                                << "" << false;
    }
    void theDialogDecidesTheName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, oldTrashed);
        Sorting s;
        s.base.Write("dest/a.jpg", "old");
        const QByteArray picture = s.base.Read("src/a.jpg");
        s.prompts.answerDuplicate = [&](DuplicateNameDialog& d) {
            if (typed == u"-") {
                d.Form_Unload();
                return;
            }
            if (!typed.isEmpty())
                d.inputFilename_Change(typed);
            d.Command1_Click(DuplicateNameDialog::ConfirmButton);
        };
        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.prompts.duplicateQuestions, 1);
        if (stored.isEmpty()) {
            QCOMPARE(s.base.Read("dest/a.jpg"), QByteArray("old"));
            QCOMPARE(s.Current(), QStringLiteral("a.jpg"));
            QVERIFY(s.files.calls.isEmpty());
            return;
        }
        QCOMPARE(s.base.Read("dest/" + stored), picture);
        QCOMPARE(s.files.calls.contains("move " + s.destination + "a.jpg over"), oldTrashed);
        QCOMPARE(InTrash("a.jpg"), oldTrashed ? QByteArray("old") : QByteArray());
        QCOMPARE(s.Current(), QStringLiteral("b.jpg"));
    }

    void overwriteSendsTheOldFileToTheTrash()
    {
        Sorting s;
        s.base.Write("dest/a.jpg", "old one");
        s.options.owMode = 1;
        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.base.Read("dest/a.jpg").left(2), QByteArray("BM"));
        QCOMPARE(InTrash("a.jpg"), QByteArray("old one"));
    }

    void appendedNumbers_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults") << "_" << QStringList { "img_0005.jpg", "img_0005_001.jpg" }
                                  << "img_0005_002.jpg";
        QTest::newRow("no connect text")
            << "" << QStringList { "img_0005.jpg" } << "img_0005001.jpg";
        QTest::newRow("other extensions do not count")
            << "_" << QStringList { "img_0005.jpg", "img_0005_001.png" } << "img_0005_001.jpg";
        QTest::newRow("a long extension is kept whole")
            << "_" << QStringList { "img_0005.jpeg", "img_0005_001.jpeg" } << "img_0005_002.jpeg";
    }
    void appendedNumbers()
    {
        QFETCH(QString, connect);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        Sorting s({ present.first() }); // the picture, with its namesake in the way
        for (const QString& name : present)
            s.base.Write("dest/" + name, "x");
        s.options.owMode = 2;
        s.options.owConnectText = connect;
        s.transfer.TransferCurrentImage(0);
        QVERIFY(s.base.Exists("dest/" + expected));
        QCOMPARE(s.list.ImageCount(), 0);
    }

    // A slot whose folder is the source folder: whatever the same-name rule or the
    // slot's numbering, the picture stays as it is, and the status bar says why.
    void theSourceFolderAsDestination_data()
    {
        QTest::addColumn<int>("owMode");
        QTest::addColumn<int>("enableNum");
        QTest::addColumn<int>("transferMode");
        QTest::newRow("ask") << 0 << 0 << 0;
        QTest::newRow("ask, copy") << 0 << 0 << 1;
        QTest::newRow("overwrite") << 1 << 0 << 0;
        QTest::newRow("append a number") << 2 << 0 << 0;
        QTest::newRow("slot numbering") << 1 << 1 << 0;
        QTest::newRow("slot numbering, copy") << 1 << 1 << 1;
    }
    void theSourceFolderAsDestination()
    {
        QFETCH(int, owMode);
        QFETCH(int, enableNum);
        QFETCH(int, transferMode);
        Sorting s;
        const QByteArray picture = s.base.Read("src/a.jpg");
        const QStringList before = s.base.Entries("src");
        DestinationSlot& slot = s.SetSlot(4, s.source.chopped(1)); // another spelling of the folder
        slot.EnableNum = enableNum;
        slot.NumName = "n";
        s.options.owMode = owMode;
        s.context.State.TransferMode = transferMode;
        s.transfer.TransferCurrentImage(4);

        QCOMPARE(s.base.Read("src/a.jpg"), picture);
        QCOMPARE(s.base.Entries("src"), before);
        QVERIFY(s.files.calls.isEmpty());
        QCOMPARE(s.window.lastActions.last(), QStringLiteral("a.jpg は既にこのフォルダにあります"));
        QCOMPARE(slot.NextNum, 1);
        QVERIFY(InTrash("a.jpg").isEmpty());
        QVERIFY(s.prompts.messages.isEmpty());
        QCOMPARE(s.prompts.duplicateQuestions, 0);
    }

    void aTargetThatAppearsAtTheLastMomentIsNotReplaced()
    {
        Sorting s;
        s.files.beforeMove = [&] { s.base.Write("dest/a.jpg", "someone else's"); };
        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.base.Read("dest/a.jpg"), QByteArray("someone else's"));
        QVERIFY(s.base.Exists("src/a.jpg"));
        QCOMPARE(s.list.ImageCount(), 3);
        QCOMPARE(s.prompts.messages.size(), 1);
        QVERIFY(s.prompts.messages[0].text.startsWith("ファイルを移動できませんでした。"));
        QVERIFY(s.prompts.messages[0].text.contains("同じ名前のファイルが既にあります。"));
        QVERIFY(s.prompts.messages[0].text.contains(s.source + "a.jpg"));
    }

    void aMoveOntoAFullDiskKeepsThePicture()
    {
        Sorting s({ "big.jpg" });
        s.AddPicture("src/big.jpg", 300); // about 270 kB
        s.browser.OpenSourceFolder(s.source);
        const QByteArray picture = s.base.Read("src/big.jpg");
        ScratchMount disk(s.destination, "size=64k");
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        s.transfer.TransferCurrentImage(0);
        QCOMPARE(s.base.Read("src/big.jpg"), picture);
        QCOMPARE(s.base.Entries("dest"), QStringList {});
        QCOMPARE(s.list.ImageCount(), 1);
        QCOMPARE(s.prompts.messages.size(), 1);
        QVERIFY(s.prompts.messages[0].text.contains("ディスクの空き容量が足りません。"));
    }

private:
    // The contents of the trashed file that was called `name`, taken out of the trash
    // (file and info) so that later tests start from an empty one.
    QByteArray InTrash(const QString& name) const
    {
        const QString trash = trashHome_.FilePath("data/Trash/");
        for (const QString& entry : QDir(trash + "files").entryList(QDir::Files)) {
            QFile info(trash + "info/" + entry + ".trashinfo");
            if (!info.open(QIODevice::ReadOnly)
                || !info.readAll().contains("/" + name.toUtf8() + "\n"))
                continue;
            QFile file(trash + "files/" + entry);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            file.remove();
            info.remove();
            return bytes;
        }
        return {};
    }

    Sandbox trashHome_;
};

QTEST_GUILESS_MAIN(TransferTest)
#include "tst_transfer.moc"
