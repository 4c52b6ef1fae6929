#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "core/ProgramContext.h"
#include "pages/FolderRegistration.h"
#include "pages/PaneSelections.h"
#include "platform/TextEncoding.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <optional>
#include <sys/statvfs.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// The real window over `pages` pages named p0, p1, …, with slot s of page p named
// "n<p>.<s>" and registered to `folder`, and `current` the saved current page. With
// `configDisk` the config folder is a small file system of its own.
struct Destinations {
    explicit Destinations(
        int pages, int current = 0, const QByteArray& folder = "/f/", bool configDisk = false)
    {
        const QString config = base.MakeFolder("config");
        if (configDisk)
            disk.emplace(config, "size=64k");
        QByteArray names;
        QByteArray slots;
        for (int p = 0; p < pages; ++p) {
            names += "p" + QByteArray::number(p) + "\r\n";
            for (int s = 0; s < 10; ++s)
                slots += "n" + QByteArray::number(p) + "." + QByteArray::number(s) + "\r\n" + folder
                    + "\r\n";
        }
        base.Write("config/設定_ページ.ini", names);
        base.Write("config/設定_フォルダ.ini", slots);
        base.Write("config/設定_オプション.ini",
            "\"CurrentPageNum\"," + QByteArray::number(current) + "\r\n");
        window = std::make_unique<MainWindow>(
            base.Path(), LaunchArguments { {}, base.Path() }, prompts);
        window->ShowAsPlaced();
        pageList = window->findChild<QListWidget*>("Pages");
        folderList = window->findChild<QListWidget*>("FolderList");
    }

    ProgramContext& C() { return window->Context(); }
    QStringList Rows(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    void Click(const char* button) { window->findChild<QPushButton*>(button)->click(); }
    QByteArray PageFile() const { return base.Read("config/設定_ページ.ini"); }
    QByteArray SlotFile() const { return base.Read("config/設定_フォルダ.ini"); }
    QPoint RowCentre(QListWidget* list, int row)
    {
        return list->visualItemRect(list->item(row)).center();
    }

    void DropOnFolderList(const QString& folder, int row)
    {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(folder) });
        const QPoint at = RowCentre(folderList, row);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(folderList->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(folderList->viewport(), &drop);
    }

    Sandbox base;
    std::optional<ScratchMount> disk;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;
    QListWidget* pageList = nullptr;
    QListWidget* folderList = nullptr;
};

} // namespace

class DestinationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpBringsNeighboursIntoView()
    {
        QCOMPARE(FillPanesSelections(0, 30), (QList<int> { 2, 0 }));
        QCOMPARE(FillPanesSelections(29, 30), (QList<int> { 26, 29 }));
        QCOMPARE(FillPanesSelections(0, 1), (QList<int> { 0 }));
        Destinations d(30, 29);
        QCOMPARE(d.pageList->currentRow(), 29);
        QCOMPARE(d.Rows(d.folderList).first(), QStringLiteral("0. n29.0"));
    }

    void addingAPageAfterTheLast()
    {
        Destinations d(3, 2);
        const QByteArray slotsBefore = d.SlotFile();
        d.Click("comAddPage");
        QCOMPARE(d.Rows(d.pageList), (QStringList { "p0", "p1", "p2", "新しいページ" }));
        QCOMPARE(d.C().Pages.CurrentPage, 3);
        QCOMPARE(d.pageList->currentRow(), 3);
        QCOMPARE(d.Rows(d.folderList),
            (QStringList { "0. ", "1. ", "2. ", "3. ", "4. ", "5. ", "6. ", "7. ", "8. ", "9. " }));
        QCOMPARE(
            d.PageFile(), EncodeSettingsText(QStringLiteral("p0\r\np1\r\np2\r\n新しいページ\r\n")));
        QVERIFY(d.SlotFile().size() > slotsBefore.size());
        QCOMPARE(d.window->focusWidget(), d.pageList);
    }

    void addingA251stPageChangesNothing()
    {
        Destinations d(250, 4);
        const QByteArray before = d.PageFile();
        d.Click("comAddPage");
        QCOMPARE(d.prompts.messages.size(), 1);
        QCOMPARE(d.prompts.messages[0].text, QStringLiteral("ページはこれ以上追加できません"));
        QCOMPARE(d.pageList->count(), 250);
        QCOMPARE(d.C().Pages.CurrentPage, 4);
        QCOMPARE(d.pageList->currentRow(), 4);
        QCOMPARE(d.PageFile(), before);
    }

    void deletingTheCurrentPage()
    {
        Destinations d(3, 1);
        d.prompts.answerOk = true;
        d.Click("comDelPage");
        QCOMPARE(d.prompts.questions.size(), 1);
        QCOMPARE(d.Rows(d.pageList), (QStringList { "p0", "p2" }));
        QCOMPARE(d.C().Pages.CurrentPage, 1);
        QCOMPARE(d.pageList->currentRow(), 1);
        QCOMPARE(d.Rows(d.folderList).first(), QStringLiteral("0. n2.0"));
        QCOMPARE(d.PageFile(), QByteArray("p0\r\np2\r\n"));

        d.Click("comDelPage"); // the last page current: the new last is current
        QCOMPARE(d.Rows(d.pageList), QStringList { "p0" });
        QCOMPARE(d.pageList->currentRow(), 0);
        d.Click("comDelPage"); // the only page stays
        QCOMPARE(d.pageList->count(), 1);
    }

    // A page that holds registered folders goes only when the user says OK; one
    // without folders goes at once.
    void deletingAPageWithFoldersAsksFirst()
    {
        Destinations d(3, 1);
        const QByteArray pagesBefore = d.PageFile();
        d.Click("comDelPage");
        QCOMPARE(d.prompts.questions.size(), 1);
        QCOMPARE(d.prompts.questions[0].text, QStringLiteral("ページ「p1」を削除しますか？"));
        QCOMPARE(d.Rows(d.pageList), (QStringList { "p0", "p1", "p2" }));
        QCOMPARE(d.C().Pages.CurrentPage, 1);
        QCOMPARE(d.PageFile(), pagesBefore);
        QCOMPARE(d.window->focusWidget(), d.pageList);

        for (DestinationSlot& slot : d.C().Slots.Page(1))
            slot.FolderPath.clear();
        d.Click("comDelPage");
        QCOMPARE(d.prompts.questions.size(), 1);
        QCOMPARE(d.Rows(d.pageList), (QStringList { "p0", "p2" }));
    }

    // A page change rewrites the page file and the slot file (with the numbering) as
    // one. On a nearly full disk where the new page file fits and the slot file does
    // not, neither changes, so after a restart every page still shows its own folders.
    void aPageChangeOnAFullDiskChangesNeitherFile()
    {
        const QByteArray longPath = "/a/folder/with/a/rather/long/path/for/this/slot/";
        Destinations d(30, 0, longPath, true);
        if (!d.disk || !d.disk->Mounted())
            QSKIP("cannot mount a small file system here (needs root)");
        // Leave two blocks free: enough for the page file, not for the slot file.
        struct statvfs space { };
        QVERIFY(::statvfs(QFile::encodeName(d.base.FilePath("config")).constData(), &space) == 0);
        QVERIFY(space.f_bavail > 2);
        d.base.Write("config/filler", QByteArray(int((space.f_bavail - 2) * space.f_frsize), 'x'));
        QVERIFY(d.SlotFile().size() > qint64(2 * space.f_frsize));
        const QByteArray pagesBefore = d.PageFile();
        const QByteArray slotsBefore = d.SlotFile();
        const QStringList entriesBefore = d.base.Entries("config");

        d.Click("comAddPage");
        QCOMPARE(d.prompts.messages.size(), 1);
        QVERIFY(d.prompts.messages[0].text.startsWith("設定ファイルを保存できませんでした。"));
        QCOMPARE(d.PageFile(), pagesBefore);
        QCOMPARE(d.SlotFile(), slotsBefore);
        QCOMPARE(d.base.Entries("config"), entriesBefore);

        // The next start reads the files as they are: page 1 still shows its own slots.
        d.window.reset();
        RecordingPrompts prompts;
        MainWindow again(d.base.Path(), { {}, d.base.Path() }, prompts);
        QCOMPARE(again.Context().Pages.PageCount, 30);
        QCOMPARE(again.Context().Slots.Slot(1, 0).FolderName, QStringLiteral("n1.0"));
    }

    // A page name of megabytes from a hand-edited file is shown cut in the list, and
    // kept whole in the file.
    void aHugePageNameIsShownCut()
    {
        Sandbox base;
        base.MakeFolder("config");
        const QByteArray huge(10 * 1024 * 1024, 'n');
        base.Write("config/設定_ページ.ini", "first\r\n" + huge + "\r\n");
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        window.ShowAsPlaced();
        auto* pages = window.findChild<QListWidget*>("Pages");
        QCOMPARE(pages->count(), 2);
        const QString shown = pages->item(1)->text();
        QVERIFY(shown.size() <= 201);
        QVERIFY(shown.startsWith("nnnn"));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(window.Context().Pages.PageNames[1].size(), huge.size());

        window.findChild<QPushButton*>("comAddPage")->click();
        QVERIFY(base.Read("config/設定_ページ.ini").contains("\r\n" + huge + "\r\n"));
    }

    void movingPages()
    {
        Destinations d(10, 0);
        const QByteArray pages = d.PageFile();
        d.Click("comSwapUp"); // the first page cannot go up
        d.C().Pages.CurrentPage = 9;
        d.Click("comSwapDown"); // nor the last down
        QCOMPARE(d.PageFile(), pages);

        d.C().Pages.CurrentPage = 2;
        d.pageList->setCurrentRow(2);
        d.Click("comSwapDown");
        QCOMPARE(d.C().Pages.CurrentPage, 3);
        QCOMPARE(d.pageList->currentRow(), 3);
        QCOMPARE(d.Rows(d.pageList).mid(2, 2), (QStringList { "p3", "p2" }));
        QCOMPARE(d.C().Slots.Slot(3, 0).FolderName, QStringLiteral("n2.0"));
        QVERIFY(d.PageFile().startsWith("p0\r\np1\r\np3\r\np2\r\n"));
        QVERIFY(d.SlotFile().contains("n3.9\r\n/f/\r\nn2.0\r\n"));
    }

    // A right click on another page makes it current and opens its editor.
    void rightClickOpensThePageEditor()
    {
        Destinations d(3, 0);
        d.prompts.answerPageEditor = [](PageEditor& editor) {
            QCOMPARE(editor.inputPageName, QStringLiteral("p2"));
            editor.inputPageName = "  renamed  ";
            editor.RegistCancel_Click();
        };
        QTest::mouseClick(d.pageList->viewport(), Qt::RightButton, {}, d.RowCentre(d.pageList, 2));
        QCOMPARE(d.C().Pages.CurrentPage, 2);
        QCOMPARE(d.Rows(d.folderList).first(), QStringLiteral("0. n2.0"));
        QCOMPARE(d.Rows(d.pageList).last(), QStringLiteral("p2"));

        const QByteArray slots = d.SlotFile();
        d.prompts.answerPageEditor = [](PageEditor& editor) {
            editor.inputPageName = "  renamed  ";
            editor.Regist_Click();
        };
        QTest::mouseClick(d.pageList->viewport(), Qt::RightButton, {}, d.RowCentre(d.pageList, 2));
        QCOMPARE(d.Rows(d.pageList).last(), QStringLiteral("  renamed  "));
        QCOMPARE(d.PageFile(), QByteArray("p0\r\np1\r\n  renamed  \r\n"));
        QCOMPARE(d.SlotFile(), slots);
    }

    // Passing the pointer over the page list takes the keyboard focus from the view.
    void hoveringThePageListTakesTheFocus()
    {
        Destinations d(3, 0);
        if (!QTest::qWaitForWindowActive(d.window.get()))
            QSKIP("the window cannot be made active here");
        QWidget* view = d.window->findChild<QWidget*>("Display");
        view->setFocus();
        QCOMPARE(d.window->focusWidget(), view);
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 5),
            d.pageList->viewport()->mapToGlobal(QPointF(20, 5)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(d.pageList->viewport(), &move);
        QCOMPARE(d.window->focusWidget(), static_cast<QWidget*>(d.pageList));
        QCOMPARE(d.C().State.FocusPane, 2);
    }

    void droppingAFolderOnASlotRow()
    {
        Destinations d(2, 1);
        const QString cats = d.base.MakeFolder("Pics/Cats").chopped(1);
        d.C().Options.owSeqStart = 2;
        d.C().State.TransferLock = true; // drops are allowed while locked
        d.DropOnFolderList(cats, 3);
        QCOMPARE(d.C().Slots.Slot(1, 3), (DestinationSlot { "Cats", cats + "/", 0, "", 2 }));
        QCOMPARE(d.Rows(d.folderList).at(3), QStringLiteral("3. Cats"));
        QCOMPARE(d.folderList->currentRow(), 3);
        QVERIFY(d.SlotFile().contains(("Cats\r\n" + cats + "/\r\n").toUtf8()));

        d.DropOnFolderList("/", 0);
        QCOMPARE(d.C().Slots.Slot(1, 0).FolderName, QStringLiteral("/"));
        QCOMPARE(d.C().Slots.Slot(1, 0).FolderPath, QStringLiteral("/"));

        d.base.Write("picture.jpg", "x"); // a file is refused
        d.DropOnFolderList(d.base.FilePath("picture.jpg"), 5);
        QCOMPARE(d.C().Slots.Slot(1, 5).FolderName, QStringLiteral("n1.5"));
    }

    void lastPathComponents_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("pathAfter");
        QTest::newRow("folder") << "/home/me/Pics/Cats"
                                << "Cats"
                                << "/home/me/Pics/Cats/";
        QTest::newRow("trailing slash") << "/home/me/Pics/"
                                        << "Pics"
                                        << "/home/me/Pics/";
        QTest::newRow("a mount") << "/media/cdrom"
                                 << "cdrom"
                                 << "/media/cdrom/";
        QTest::newRow("root") << "/"
                              << "/"
                              << "/";
        QTest::newRow("top level") << "/a"
                                   << "a"
                                   << "/a/";
        QTest::newRow("empty") << ""
                               << ""
                               << "/";
    }
    void lastPathComponents()
    {
        QFETCH(QString, path);
        QFETCH(QString, component);
        QFETCH(QString, pathAfter);
        QCOMPARE(LastPathComponent(path), component);
        QCOMPARE(path, pathAfter);
    }
};

QTEST_MAIN(DestinationsTest)
#include "tst_destinations.moc"
