#include "SortingFixture.h"
#include "browse/Navigation.h"
#include "platform/FileNames.h"
#include "sort/KeyCommands.h"
#include "sort/UndoCommand.h"
#include "sort/UndoHistory.h"

#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A sorting fixture with the undo command and the key commands (for deletes) on top.
struct Undoing : Sorting {
    explicit Undoing(const QStringList& pictures = { "a.jpg", "b.jpg", "c.jpg" })
        : Sorting(pictures)
    {
        stores.Undo.Load();
    }

    bool Undo() { return undo.UndoNewest(); }
    QByteArray Picture(const QString& name) const { return base.Read("src/" + name); }

    UndoCommand undo { context, stores.Undo, browser, files, window };
    Navigation navigation { context, browser, window };
    KeyCommands keys { context, stores.Undo, browser, navigation, transfer, commands, window };
};

// Runs each file work on a thread of its own, as the program does, and notes which
// threads did the work and which flushed the journal.
class WorkerThreads final : public FileWork {
public:
    FileOpResult Run(const QString& /*fileName*/, const Work& work) override
    {
        FileOpResult result;
        std::thread worker([&] {
            Note(workers);
            CopyProgress progress;
            result = work(progress);
        });
        worker.join();
        return result;
    }
    void Note(QList<std::thread::id>& threads)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        threads << std::this_thread::get_id();
    }
    // Every flush of the journal since the last look was made by a worker.
    bool OnlyWorkersFlushed()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const bool onWorkers = !flushes.isEmpty()
            && std::all_of(flushes.begin(), flushes.end(), [this](std::thread::id thread) {
                   return thread != std::this_thread::get_id() && workers.contains(thread);
               });
        flushes.clear();
        return onWorkers;
    }

    std::mutex mutex;
    QList<std::thread::id> workers;
    QList<std::thread::id> flushes;
};

// The commands as the program has them: every file work on a worker, and a journal
// whose flushes say on which thread they ran.
struct OnWorkers : Sorting {
    explicit OnWorkers(const QStringList& pictures)
        : Sorting(pictures)
    {
        history.Load();
    }

    // The newest entry the journal holds, read back as the next start reads it.
    std::optional<UndoEntry> Reread() const
    {
        UndoHistory reread(context.ConfigFolder + "元に戻す.journal");
        reread.Load();
        return reread.IsEmpty() ? std::nullopt : std::optional(reread.Newest());
    }

    WorkerThreads threads;
    UndoHistory history { context.ConfigFolder + "元に戻す.journal", JournalCalls { [this](int fd) {
                             threads.Note(threads.flushes);
                             return ::fdatasync(fd);
                         } } };
    ImageFileOperations onWorkers { files, drives, prompts, options, &threads };
    ImageTransfer sending { context, history, browser, onWorkers, dialog, window };
    Navigation navigation { context, browser, window };
    KeyCommands keys { context, history, browser, navigation, sending, onWorkers, window };
    UndoCommand undo { context, history, browser, files, window, &threads };
};

} // namespace

// Every transfer and every delete to the trash can be taken back, newest first, and an
// undo never replaces or loses anything.
class UndoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome_.Path() + "data")); }

    void movesAndCopiesAreTakenBackNewestFirst()
    {
        Undoing u;
        const QByteArray a = u.Picture("a.jpg");
        u.transfer.TransferCurrentImage(0); // a.jpg moved
        u.context.State.TransferMode = 1;
        u.transfer.TransferCurrentImage(0); // b.jpg copied
        QCOMPARE(u.base.Entries("dest"), (QStringList { "a.jpg", "b.jpg" }));
        QCOMPARE(
            u.window.lastActions, (QStringList { "a.jpg → slot 0", "b.jpg をコピー → slot 0" }));

        QVERIFY(u.Undo()); // the copy goes, the original stays
        QCOMPARE(u.base.Entries("dest"), QStringList { "a.jpg" });
        QVERIFY(u.base.Exists("src/b.jpg"));
        QVERIFY(!u.context.State.JustCopied);

        QVERIFY(u.Undo()); // a.jpg comes back, into the list, as the current picture
        QCOMPARE(u.base.Entries("dest"), QStringList {});
        QCOMPARE(u.Picture("a.jpg"), a);
        QCOMPARE(u.list.ImageNames, (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
        QCOMPARE(u.Current(), QStringLiteral("a.jpg"));
        QCOMPARE(u.window.lastActions.last(), QStringLiteral("元に戻しました: a.jpg"));
        QVERIFY(!u.Undo());
        QVERIFY(u.prompts.messages.isEmpty());
    }

    // Undoing a move while its destination is the folder on show takes the picture out
    // of the list as well, and the picture after it is shown; one that was not on show
    // leaves the current picture as it is.
    void anUndoneMoveLeavesTheFolderOnShow()
    {
        for (const int current : { 1, 3 }) {
            Undoing u;
            u.transfer.TransferCurrentImage(0); // a.jpg into dest
            u.base.Write("dest/0.jpg", "before it");
            u.base.Write("dest/z.jpg", "after it");
            u.list.SourceFolder = u.destination;
            u.list.ImageNames = { "0.jpg", "a.jpg", "z.jpg" };
            u.list.CurrentIndex = current == 1 ? 2 : 3;
            QVERIFY(u.Undo());
            QVERIFY(u.base.Exists("src/a.jpg"));
            QCOMPARE(u.list.ImageNames, (QStringList { "0.jpg", "z.jpg" }));
            QCOMPARE(u.Current(), QStringLiteral("z.jpg"));
        }
    }

    // An undone copy in a folder that no slot names any more goes to the trash, not
    // away for good: the journal alone does not prove the file is the program's.
    void aCopyOutsideEverySlotGoesToTheTrash()
    {
        Undoing u;
        u.context.State.TransferMode = 1;
        u.transfer.TransferCurrentImage(0); // a.jpg copied into dest
        u.SetSlot(0, QString());
        QDir(trashHome_.FilePath("data/Trash")).removeRecursively();
        QVERIFY(u.Undo());
        QVERIFY(!u.base.Exists("dest/a.jpg"));
        QVERIFY(u.base.Exists("src/a.jpg"));
        QVERIFY(QFile::exists(trashHome_.FilePath("data/Trash/files/a.jpg")));
    }

    void aTrashedPictureComesBackFromTheTrash()
    {
        Undoing u;
        const QByteArray a = u.Picture("a.jpg");
        u.keys.comDelete_Click();
        QVERIFY(!u.base.Exists("src/a.jpg"));
        QCOMPARE(u.window.lastActions.last(), QStringLiteral("a.jpg をごみ箱へ"));
        QVERIFY(u.Undo());
        QCOMPARE(u.Picture("a.jpg"), a);
        QCOMPARE(u.Current(), QStringLiteral("a.jpg"));
        QCOMPARE(u.list.ImageCount(), 3);

        u.options.DelTrash = 1; // for good: nothing to undo
        u.keys.comDelete_Click();
        QVERIFY(!u.Undo());
    }

    // Overwriting sent the old file to the trash: both halves are taken back.
    void anOverwriteIsTakenBackWhole()
    {
        Undoing u;
        u.base.Write("dest/a.jpg", "older picture");
        u.options.owMode = 1;
        const QByteArray a = u.Picture("a.jpg");
        u.transfer.TransferCurrentImage(0);
        QCOMPARE(u.base.Read("dest/a.jpg"), a);
        QVERIFY(u.Undo());
        QCOMPARE(u.Picture("a.jpg"), a);
        QCOMPARE(u.base.Read("dest/a.jpg"), QByteArray("older picture"));
    }

    // A slot that remembers its next number gets the number back.
    void aRememberedNumberIsGivenBack()
    {
        Undoing u;
        DestinationSlot& slot = u.SetSlot(1, u.destination);
        slot.EnableNum = 1;
        slot.NumName = "cat";
        slot.NextNum = 7;
        u.options.owMemIndSeqNum = 1;
        u.transfer.TransferCurrentImage(1);
        QVERIFY(u.base.Exists("dest/cat_007.jpg"));
        QCOMPARE(slot.NextNum, 8);
        QVERIFY(u.Undo());
        QCOMPARE(slot.NextNum, 7);
        u.transfer.TransferCurrentImage(1);
        QVERIFY(u.base.Exists("dest/cat_007.jpg"));
    }

    // When the way back is blocked, nothing moves, the user is told which file and
    // why, and the entry stays unless the user lets it go.
    void aBlockedUndoChangesNothing_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the old name is taken") << "taken"
                                               << "同じ名前のファイルが既にあります。";
        QTest::newRow("the copy changed since")
            << "changed"
            << "コピーしたファイルがその後変わっているため、消しませんでした。";
        QTest::newRow("the source folder is gone") << "gone"
                                                   << "元のフォルダが見つかりません。";
        QTest::newRow("the trash was emptied") << "emptied"
                                               << "ごみ箱にファイルが見つかりません。";
        QTest::newRow("another file took the moved one's place")
            << "foreign"
            << "移動したファイルがその後変わっているため、戻しませんでした。";
        QTest::newRow("another file is in the trash in its place")
            << "swapped"
            << "ごみ箱のファイルが削除したときのものから変わっています。";
    }
    void aBlockedUndoChangesNothing()
    {
        QFETCH(QString, block);
        QFETCH(QString, reason);
        Undoing u;
        if (block == u"changed")
            u.context.State.TransferMode = 1;
        const bool deletes = block == u"emptied" || block == u"swapped";
        if (deletes) {
            QDir(trashHome_.FilePath("data/Trash")).removeRecursively(); // a.jpg's name is free
            u.keys.comDelete_Click();
        } else
            u.transfer.TransferCurrentImage(0);
        if (block == u"emptied") {
            QVERIFY(QDir(trashHome_.FilePath("data/Trash")).removeRecursively());
        } else if (block == u"swapped") {
            const QString trashed = trashHome_.FilePath("data/Trash/files/a.jpg");
            QVERIFY(QFile::remove(trashed));
            QFile planted(trashed);
            QVERIFY(planted.open(QIODevice::WriteOnly) && planted.write("a look-alike") > 0);
        } else if (block == u"foreign") {
            QVERIFY(QFile::remove(u.base.FilePath("dest/a.jpg")));
            u.base.Write("dest/a.jpg", "another program's picture");
        } else if (block == u"taken") {
            u.base.Write("src/a.jpg", "a newcomer");
        } else if (block == u"changed") {
            u.base.Write("dest/a.jpg", "edited since");
        } else {
            QVERIFY(QDir(u.source).removeRecursively());
        }
        const QStringList before = u.base.Entries("dest");
        QVERIFY(!u.Undo());
        QCOMPARE(u.prompts.questions.size(), 1);
        const QString asked = u.prompts.questions[0].text;
        QVERIFY(asked.startsWith("元に戻せませんでした。\n"));
        QVERIFY(asked.endsWith(reason + "\n\nこの操作を元に戻す一覧から外しますか？"));
        QCOMPARE(u.base.Entries("dest"), before);
        QVERIFY(!u.stores.Undo.IsEmpty()); // the user said Cancel: it stays
        if (block == u"taken")
            QCOMPARE(u.Picture("a.jpg"), QByteArray("a newcomer"));
        if (block == u"foreign" || block == u"swapped")
            QVERIFY(!u.base.Exists("src/a.jpg"));

        u.prompts.answerOk = true; // this time the user lets it go
        QVERIFY(!u.Undo());
        QVERIFY(u.stores.Undo.IsEmpty());
        QCOMPARE(u.base.Entries("dest"), before);
    }

    // The messages are filled in around the names they show: a name that holds "%1" or
    // "%2" is shown as it is, and fills in nothing itself.
    void namesHoldingPercentSignsShowAsTheyAre()
    {
        Undoing u({ "%1.jpg", "50%2.jpg" });
        u.context.Slots.Slot(0, 0).FolderName = QStringLiteral("%1 cats");
        u.transfer.TransferCurrentImage(0); // %1.jpg moved
        u.context.State.TransferMode = 1;
        u.transfer.TransferCurrentImage(0); // 50%2.jpg copied
        QCOMPARE(u.window.lastActions,
            (QStringList { "%1.jpg → %1 cats", "50%2.jpg をコピー → %1 cats" }));
        QCOMPARE(u.undo.MenuText(), QStringLiteral("元に戻す: 50%2.jpg のコピー(&U)"));

        u.base.Write("dest/50%2.jpg", "edited since");
        u.prompts.answerOk = true;
        QVERIFY(!u.Undo());
        QCOMPARE(u.prompts.questions.size(), 1);
        QCOMPARE(u.prompts.questions[0].text,
            "元に戻せませんでした。\n" + u.destination
                + "50%2.jpg\nコピーしたファイルがその後変わっているため、消しませんでした。"
                  "\n\nこの操作を元に戻す一覧から外しますか？");
        QVERIFY(u.Undo()); // the move
        QCOMPARE(u.window.lastActions.last(), QStringLiteral("元に戻しました: %1.jpg"));

        u.options.DelCaution = 1;
        const QString shown = u.list.ImagePath(u.list.CurrentIndex);
        const QString name = u.Current();
        u.keys.comDelete_Click();
        QCOMPARE(u.prompts.questions.last().text, shown + "を削除しますか？");
        QCOMPARE(u.window.lastActions.last(), name + " をごみ箱へ");
    }

    // The journal keeps what can be taken back across a restart; a damaged line is
    // passed over.
    void theJournalSurvivesARestart()
    {
        Undoing first;
        first.transfer.TransferCurrentImage(0); // a.jpg
        first.transfer.TransferCurrentImage(0); // b.jpg
        {
            UndoHistory reread(first.base.Path() + "元に戻す.journal");
            reread.Load();
            QVERIFY(!reread.IsEmpty());
        }
        QFile journal(first.base.FilePath("元に戻す.journal"));
        QVERIFY(journal.open(QIODevice::Append));
        journal.write("op\tgarbage\n\tnot\ta\tline\n");
        journal.close();

        ProgramContext again(first.base.Path(), first.base.Path(), first.prompts);
        ProgramStores againStores(again, first.window);
        againStores.Undo.Load();
        again.State.Images = first.list;
        Browser browser(again, first.window);
        UndoCommand undo(again, againStores.Undo, browser, first.files, first.window);
        QCOMPARE(undo.MenuText(), QStringLiteral("元に戻す: b.jpg の移動(&U)"));
        QVERIFY(undo.UndoNewest());
        QVERIFY(undo.UndoNewest());
        QVERIFY(!undo.CanUndo());
        QCOMPARE(first.base.Entries("dest"), QStringList {});
        QVERIFY(first.base.Exists("src/a.jpg") && first.base.Exists("src/b.jpg"));

        ProgramContext third(first.base.Path(), first.base.Path(), first.prompts);
        ProgramStores thirdStores(third, first.window);
        thirdStores.Undo.Load();
        QVERIFY(thirdStores.Undo.IsEmpty()); // what was undone stays undone
    }

    // A journal cut short in mid-line (by a crash, or a full disk), or with lines that
    // no undo could act on, loses only those lines: what is written after them is kept,
    // and what was undone stays undone.
    void aDamagedJournalLosesOnlyItsDamagedLines()
    {
        Sandbox box;
        const QString path = box.FilePath("元に戻す.journal");
        UndoEntry moved;
        moved.from = "/p/a.jpg";
        moved.to = "/q/a.jpg";
        moved.when = QDateTime::currentDateTime();
        UndoHistory(path).Record(moved);
        QFile journal(path);
        QVERIFY(journal.open(QIODevice::Append));
        // A slot that no page has, an id that leaves no room after it, a line cut short.
        journal.write("op\t7\t0\t%2Fp%2Fb.jpg\t%2Fq%2Fb.jpg\t0\t0\t0\t0\t0\t\t0\t10\t3\n");
        journal.write("op\t9223372036854775807\t0\t%2Fp%2Fc.jpg\t\t0\t0\t0\t0\t0\t\t-1\t-1\t0\n");
        journal.write("op\t8\t0\t%2Fp%2Fd");
        journal.close();

        UndoHistory second(path);
        second.Load();
        QCOMPARE(second.Newest().from, QStringLiteral("/p/a.jpg"));
        moved.from = "/p/e.jpg";
        second.Record(moved);

        UndoHistory third(path);
        third.Load();
        QCOMPARE(third.Newest().from, QStringLiteral("/p/e.jpg"));
        third.DropNewest();
        third.DropNewest();
        QVERIFY(third.IsEmpty());
        UndoHistory fourth(path);
        fourth.Load();
        QVERIFY(fourth.IsEmpty());
    }

    // A line another program wrote into the journal is taken only when every path in
    // it is plain and absolute and the kind has the paths it needs; lines of earlier
    // runs (without what went to the trash) still read, and what went to the trash
    // reads back as it was written.
    void forgedJournalLinesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("taken");
        const QByteArray tail = "\t0\t0\t0\t0\t0\t\t-1\t-1\t0";
        const QByteArray noTrash = "\t\t0\t0\t0\t0\t\t0\t0\t0\t0";
        QTest::newRow("a move, as written")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail + noTrash << true;
        QTest::newRow("an earlier run's move")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail << true;
        QTest::newRow("a relative source")
            << "op\t1\t0\tp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail + noTrash << false;
        QTest::newRow("a way up") << "op\t1\t0\t%2Fp%2F..%2Fetc%2Fa\t%2Fq%2Fa.jpg" + tail + noTrash
                                  << false;
        QTest::newRow("a dot part")
            << "op\t1\t1\t%2Fp%2Fa.jpg\t%2Fq%2F.%2Fa.jpg" + tail + noTrash << false;
        QTest::newRow("a move with no destination")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t" + tail + noTrash << false;
        QTest::newRow("a delete with a destination")
            << "op\t1\t2\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail + noTrash << false;
        // A shot's other files follow on the same line, in the picture's folders.
        const QByteArray sidecar = "\t%2Fp%2Fa.xmp\t%2Fq%2Fa.xmp\t0\t0\t0\t0\t" + noTrash;
        QTest::newRow("a shot, as written")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail + noTrash + sidecar << true;
        QTest::newRow("a shot's file cut short") << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail
                + noTrash + sidecar.chopped(2) << false;
        QTest::newRow("a shot's file from another folder") << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg"
                + tail + noTrash + "\t%2Fetc%2Fa.xmp\t%2Fq%2Fa.xmp\t0\t0\t0\t0\t"
                + noTrash << false;
        QTest::newRow("a shot's file going to another folder")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail + noTrash
                + "\t%2Fp%2Fa.xmp\t%2Fr%2Fa.xmp\t0\t0\t0\t0\t" + noTrash
            << false;
        // What was in the way comes back only to the name the file took.
        QTest::newRow("an overwrite, as written")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg\t0\t0\t0\t0\t0\t%2Fq%2Fa.jpg\t-1\t-1\t0"
                + noTrash
            << true;
        QTest::newRow("an overwrite of another path")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg\t0\t0\t0\t0\t0\t%2Fr%2Fb\t-1\t-1\t0" + noTrash
            << false;
        QTest::newRow("a shot's file overwriting another path")
            << "op\t1\t0\t%2Fp%2Fa.jpg\t%2Fq%2Fa.jpg" + tail + noTrash
                + "\t%2Fp%2Fa.xmp\t%2Fq%2Fa.xmp\t0\t0\t0\t0\t%2Fr%2Fb" + noTrash
            << false;
        QTest::newRow("a trashed item up the tree") << "op\t1\t2\t%2Fp%2Fa.jpg\t" + tail
                + "\t%2Ft%2Ffiles%2F..%2F..%2Fetc\t0\t0\t0\t0\t\t0\t0\t0\t0"
                                                    << false;
    }
    void forgedJournalLinesAreRefused()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, taken);
        Sandbox box;
        const QString path = box.FilePath("元に戻す.journal");
        box.Write("元に戻す.journal", line + "\n");
        UndoHistory history(path);
        history.Load();
        QCOMPARE(!history.IsEmpty(), taken);
    }

    void whatWentToTheTrashIsJournalled()
    {
        Sandbox box;
        const QString path = box.FilePath("元に戻す.journal");
        UndoEntry deleted;
        deleted.kind = UndoEntry::Kind::Trash;
        deleted.from = "/p/a.jpg";
        deleted.when = QDateTime::currentDateTime();
        deleted.trashed = { "/home/u/.local/share/Trash/files/a.2.jpg", { { 64, 1234 }, 99, 5 } };
        deleted.overwrittenTrashed = { "/m/.Trash-1000/files/b.jpg", { { 65, 7 }, 3, 8 } };
        UndoHistory(path).Record(deleted);
        UndoHistory reread(path);
        reread.Load();
        QVERIFY(!reread.IsEmpty());
        QCOMPARE(reread.Newest().trashed, deleted.trashed);
        QCOMPARE(reread.Newest().overwrittenTrashed, deleted.overwrittenTrashed);
    }

    // The journal is written and flushed by the file worker, as part of each operation
    // and of its undo, and never by the window's thread, which keeps the history: a
    // slow disk holds up the worker only. What the worker wrote is what the history
    // keeps, and what the next start reads back.
    void everyJournalLineIsFlushedOnTheWorker_data()
    {
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<int>("operation");
        const QStringList one { "a.jpg", "b.jpg" };
        const QStringList shot { "IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.xmp", "IMG_0002.JPG" };
        enum { Move, Copy, Delete, RefusedUndo };
        QTest::newRow("a move") << one << int(Move);
        QTest::newRow("a copy") << one << int(Copy);
        QTest::newRow("a delete") << one << int(Delete);
        QTest::newRow("a shot's move") << shot << int(Move);
        QTest::newRow("a shot's copy") << shot << int(Copy);
        QTest::newRow("a shot's delete") << shot << int(Delete);
        QTest::newRow("an undo the user lets go") << one << int(RefusedUndo);
    }
    void everyJournalLineIsFlushedOnTheWorker()
    {
        QFETCH(QStringList, pictures);
        QFETCH(int, operation);
        OnWorkers w(pictures);
        const QString name = w.Current();
        w.context.State.TransferMode = operation == 1 ? 1 : 0;
        if (operation == 2)
            w.keys.comDelete_Click();
        else
            w.sending.TransferCurrentImage(0);
        QVERIFY(w.prompts.messages.isEmpty());
        QVERIFY(w.threads.OnlyWorkersFlushed());
        QVERIFY(!w.history.IsEmpty());
        const std::optional<UndoEntry> reread = w.Reread();
        QVERIFY(reread);
        QCOMPARE(reread->id, w.history.Newest().id);
        QCOMPARE(reread->Files(), w.history.Newest().Files());
        QCOMPARE(QFileInfo(w.history.Newest().from).fileName(), name);
        QCOMPARE(w.history.Newest().companions.size(), pictures.size() - 2); // the last is alone

        if (operation == 3) {
            w.base.Write("dest/" + name, "another picture");
            w.prompts.answerOk = true;
            QVERIFY(!w.undo.UndoNewest());
            QCOMPARE(w.prompts.questions.size(), 1);
        } else {
            QVERIFY(w.undo.UndoNewest());
            QVERIFY(w.base.Exists("src/" + name));
        }
        QVERIFY(w.threads.OnlyWorkersFlushed());
        QVERIFY(w.history.IsEmpty());
        QVERIFY(!w.Reread());
    }

    // Names that are not UTF-8, from an old Shift-JIS archive and a Latin-1 one, are
    // listed, shown decoded, and moved, copied, trashed and taken back with their exact
    // bytes.
    void foreignNamesKeepTheirBytes()
    {
        Undoing u;
        const QByteArray shiftJis = "b_\x83n\x83"
                                    "C.jpg";
        const QByteArray latin1 = "c_caf\xe9.jpg";
        const QByteArray src = EncodeFileName(u.source);
        const QByteArray dest = EncodeFileName(u.destination);
        auto exists = [](const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; };
        for (const QByteArray& name : { shiftJis, latin1 }) {
            const int fd = ::open((src + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            const QByteArray picture = u.Picture("a.jpg");
            QCOMPARE(::write(fd, picture.constData(), std::size_t(picture.size())), picture.size());
            ::close(fd);
        }
        u.browser.OpenSourceFolder(u.source);
        const QString sjisName = DecodeFileName(shiftJis);
        const QString latinName = DecodeFileName(latin1);
        QVERIFY(u.list.ImageNames.contains(sjisName));
        QVERIFY(u.list.ImageNames.contains(latinName));
        QCOMPARE(ShownFileName(sjisName), QStringLiteral("b_ハイ.jpg ⟨SJIS⟩"));
        QCOMPARE(ShownFileName(latinName), QStringLiteral("c_caf⟨E9⟩.jpg"));
        auto show = [&](const QString& name) {
            u.list.CurrentIndex = int(u.list.ImageNames.indexOf(name)) + 1;
            u.browser.LoadImage(u.list.ImagePath(u.list.CurrentIndex));
            QVERIFY(u.browser.WaitForPicture());
            QVERIFY(u.context.State.PictureLoaded);
        };

        show(sjisName);
        u.transfer.TransferCurrentImage(0);
        QVERIFY(exists(dest + shiftJis));
        QVERIFY(!exists(src + shiftJis));
        QCOMPARE(u.window.lastActions.last(), QStringLiteral("b_ハイ.jpg ⟨SJIS⟩ → slot 0"));
        show(latinName);
        u.context.State.TransferMode = 1;
        u.transfer.TransferCurrentImage(0);
        QVERIFY(exists(dest + latin1));
        QVERIFY(exists(src + latin1));
        show(latinName);
        u.keys.comDelete_Click();
        QVERIFY(!exists(src + latin1));
        QVERIFY(exists(EncodeFileName(trashHome_.FilePath("data/Trash/files/")) + latin1));

        QVERIFY(u.Undo()); // out of the trash
        QVERIFY(exists(src + latin1));
        QVERIFY(u.Undo()); // the copy goes
        QVERIFY(!exists(dest + latin1));
        QVERIFY(u.Undo()); // the move comes back
        QVERIFY(exists(src + shiftJis));
        QVERIFY(!exists(dest + shiftJis));
        QVERIFY(u.prompts.messages.isEmpty());
        // Qt's own clean-up cannot reach such names.
        for (const QByteArray& name : { shiftJis, latin1 })
            QCOMPARE(::unlink((src + name).constData()), 0);
    }

private:
    Sandbox trashHome_;
};

QTEST_GUILESS_MAIN(UndoTest)
#include "tst_undo.moc"
