#include "core/OptionSettings.h"
#include "core/SlotTable.h"
#include "pages/PageFiles.h"
#include "pages/PageOperations.h"
#include "platform/TextEncoding.h"
#include "settings/SettingsFiles.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

using namespace vorn;
using namespace vorn::test;

namespace {

// Page tables with their files in a sandboxed config folder.
struct PagesFixture {
    explicit PagesFixture(int pageCount = 0)
    {
        for (int p = 0; p < pageCount; ++p) {
            pages.PageNames[p] = QStringLiteral("page %1").arg(p);
            for (int s = 0; s < SlotsPerPage; ++s)
                slots.Slot(p, s) = { QStringLiteral("n%1.%2").arg(p).arg(s),
                    QStringLiteral("/p%1/s%2/").arg(p).arg(s), s % 2,
                    QStringLiteral("num%1").arg(p), p * 10 + s };
        }
        pages.PageCount = pageCount;
    }

    void WritePages(const QByteArray& bytes) const { box.Write("設定_ページ.ini", bytes); }
    void WriteSlots(const QByteArray& bytes) const { box.Write("設定_フォルダ.ini", bytes); }
    QList<QByteArray> Lines(const QString& file) const
    {
        QList<QByteArray> lines = box.Read(file).split('\n');
        lines.removeLast();
        return lines;
    }

    Sandbox box;
    PageTable pages;
    SlotTable slots;
    OptionSettings options;
    FakeWindow window;
    RecordingPrompts prompts;
    PageFiles files { box.Path(), prompts };
    SettingsFiles settings { box.Path(), options, pages, slots, window, prompts };
};

// The English catalogue's names for the pages the program names itself.
class EnglishPageNames final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QString text = QString::fromUtf8(source);
        if (qstrcmp(context, "vorn::PageOperations") == 0 && text == u"新しいページ")
            return QStringLiteral("New page");
        if (qstrcmp(context, "vorn::PageFiles") == 0 && text == u"%1グループ")
            return QStringLiteral("Page %1");
        return {};
    }
};

QByteArray Repeat(const QByteArray& line, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += line + "\r\n";
    return bytes;
}

} // namespace

class PageTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertMovesLaterPagesDown()
    {
        PagesFixture f(3);
        const PageSlots second = f.slots.Page(1);
        QVERIFY(InsertPage(f.pages, f.slots, 1, f.prompts));
        QCOMPARE(f.pages.PageCount, 4);
        QCOMPARE(f.pages.PageNames[1], QStringLiteral("新しいページ"));
        QCOMPARE(f.slots.Page(1), PageSlots {});
        QCOMPARE(f.pages.PageNames[2], QStringLiteral("page 1"));
        QCOMPARE(f.slots.Page(2), second);
        QCOMPARE(f.pages.CurrentPage, 0);

        QVERIFY(InsertPage(f.pages, f.slots, 4, f.prompts)); // at the end: nothing moves
        QCOMPARE(f.pages.PageNames[4], QStringLiteral("新しいページ"));
        QCOMPARE(f.pages.PageNames[3], QStringLiteral("page 2"));
        QVERIFY(!InsertPage(f.pages, f.slots, 7, f.prompts));
        QVERIFY(f.prompts.messages.isEmpty());
    }

    void the251stPageIsRefused()
    {
        PagesFixture f(249);
        QVERIFY(InsertPage(f.pages, f.slots, 0, f.prompts));
        QCOMPARE(f.pages.PageCount, 250);
        QCOMPARE(f.pages.PageNames[249], QStringLiteral("page 248"));
        const PageTable before = f.pages;
        QVERIFY(!InsertPage(f.pages, f.slots, 0, f.prompts));
        QCOMPARE(f.pages.PageCount, 250);
        QCOMPARE(f.pages.PageNames, before.PageNames);
        QCOMPARE(f.prompts.messages.size(), 1);
        QCOMPARE(f.prompts.messages[0].text, QStringLiteral("ページはこれ以上追加できません"));
        QCOMPARE(f.prompts.messages[0].title, QStringLiteral("Vorn"));
    }

    void deleteKeepsTheCurrentPageInRange()
    {
        PagesFixture f(3);
        const PageSlots third = f.slots.Page(2);
        f.pages.CurrentPage = 1;
        QVERIFY(DeletePage(f.pages, f.slots, 1)); // pages follow: the same index is current
        QCOMPARE(f.pages.PageCount, 2);
        QCOMPARE(f.pages.CurrentPage, 1);
        QCOMPARE(f.pages.PageNames[1], QStringLiteral("page 2"));
        QCOMPARE(f.slots.Page(1), third);

        QVERIFY(DeletePage(f.pages, f.slots, 1)); // the current last page: the new last is current
        QCOMPARE(f.pages.CurrentPage, 0);
        QVERIFY(!DeletePage(f.pages, f.slots, 0)); // the only page stays
        QCOMPARE(f.pages.PageCount, 1);
    }

    void swapCarriesNamesSlotsAndNumbering()
    {
        PagesFixture f(3);
        const PageSlots first = f.slots.Page(0);
        const PageSlots third = f.slots.Page(2);
        SwapPages(f.pages, f.slots, 0, 2);
        QCOMPARE(f.pages.PageNames[0], QStringLiteral("page 2"));
        QCOMPARE(f.pages.PageNames[2], QStringLiteral("page 0"));
        QCOMPARE(f.slots.Page(0), third);
        QCOMPARE(f.slots.Page(2), first);

        QVERIFY(f.files.SaveSlots(f.pages, f.slots, f.settings));
        const QList<QByteArray> lines = f.Lines("設定_フォルダ.ini");
        QCOMPARE(lines.size(), 60);
        QCOMPARE(lines[0], QByteArray("n2.0\r"));
        QCOMPARE(lines[41], QByteArray("/p0/s0/\r"));
        QCOMPARE(
            f.Lines("設定_個別転送.ini")[0], QByteArray("\"IndividualTrans\",0,0,0,\"num2\",20\r"));
    }

    void loadPagesNamesEmptyEntriesOnlyInShortFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("tenth");
        QTest::newRow("no file") << QByteArray() << 0 << "2グループ"
                                 << "10グループ";
        QTest::newRow("three lines") << QByteArray("a\r\n\r\nc\r\n") << 3 << "2グループ"
                                     << "10グループ";
        QTest::newRow("250 lines") << QByteArray("a\r\n\r\n") + Repeat("x", 248) << 250 << ""
                                   << "x";
        QTest::newRow("300 lines") << QByteArray("a\r\n\r\n") + Repeat("x", 298) << 250 << ""
                                   << "x";
    }
    void loadPagesNamesEmptyEntriesOnlyInShortFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        QFETCH(QString, second);
        QFETCH(QString, tenth);
        PagesFixture f;
        if (!file.isEmpty())
            f.WritePages(file);
        f.files.LoadPages(f.pages);
        QCOMPARE(f.pages.PageCount, count);
        QCOMPARE(f.pages.PageNames[1], second);
        QCOMPARE(f.pages.PageNames[9], tenth);
        if (count == 3) {
            QCOMPARE(f.pages.PageNames[0], QStringLiteral("a"));
            QCOMPARE(f.pages.PageNames[2], QStringLiteral("c"));
        }
    }

    // A name the program gives a page is in the interface's language; a name the page
    // file holds is the user's, even one that reads like the program's own.
    void theProgramsPageNamesFollowTheLanguage()
    {
        PagesFixture f(1);
        f.WritePages(EncodeSettingsText(QStringLiteral("a\r\n\r\n新しいページ\r\n")));
        EnglishPageNames english;
        QVERIFY(QCoreApplication::installTranslator(&english));
        QVERIFY(InsertPage(f.pages, f.slots, 1, f.prompts));
        QCOMPARE(f.pages.PageNames[1], QStringLiteral("New page"));
        PageTable loaded;
        f.files.LoadPages(loaded);
        QCOMPARE(loaded.PageNames[0], QStringLiteral("a"));
        QCOMPARE(loaded.PageNames[1], QStringLiteral("Page 2"));
        QCOMPARE(loaded.PageNames[2], QStringLiteral("新しいページ"));
        QCOMPARE(loaded.PageNames[9], QStringLiteral("Page 10"));

        QCoreApplication::removeTranslator(&english);
        QVERIFY(InsertPage(f.pages, f.slots, 2, f.prompts));
        QCOMPARE(f.pages.PageNames[2], QStringLiteral("新しいページ"));
        QCOMPARE(f.pages.PageNames[1], QStringLiteral("New page")); // a name, once given
    }

    void loadSlotsReadsAsFarAsTheFileAndThePagesReach()
    {
        PagesFixture f;
        f.pages.PageCount = 1;
        f.WriteSlots("A\r\n/a/\r\nB\r\n/b/\r\nC\r\n"); // the last path line is missing
        f.files.LoadSlots(f.pages, f.slots);
        QCOMPARE(f.slots.Slot(0, 0), (DestinationSlot { "A", "/a/", 0, "", 1 }));
        QCOMPARE(f.slots.Slot(0, 2), (DestinationSlot { "C", "", 0, "", 1 }));
        QCOMPARE(f.slots.Slot(0, 3), DestinationSlot {});

        f.WriteSlots(Repeat("name", 20) + Repeat("second page", 20));
        f.files.LoadSlots(f.pages, f.slots);
        QCOMPARE(f.slots.Slot(0, 9).FolderPath, QStringLiteral("name"));
        QCOMPARE(f.slots.Slot(1, 0), DestinationSlot {});
    }

    // Names are stored verbatim: blanks at either end, empty names, commas, Japanese
    // text and characters code page 932 cannot hold all come back as they were.
    void tablesSurviveASaveAndLoad()
    {
        PagesFixture f(3);
        f.pages.PageNames[0] = QStringLiteral("  blanks  ");
        f.pages.PageNames[1] = QString();
        f.pages.PageNames[2] = QStringLiteral("猫, \"犬\"");
        f.slots.Slot(1, 4) = { " ", "/home/zoë/Photos/", 0, "", 1 };
        f.slots.Slot(2, 9) = { "", "", 0, "", 1 };
        QVERIFY(f.files.SavePages(f.pages));
        QVERIFY(f.files.SaveSlots(f.pages, f.slots, f.settings));
        QCOMPARE(f.Lines("設定_ページ.ini").size(), 3);
        QCOMPARE(f.Lines("設定_フォルダ.ini").size(), 60);
        QCOMPARE(f.Lines("設定_個別転送.ini").size(), 30);

        PagesFixture g;
        g.box.Write("設定_ページ.ini", f.box.Read("設定_ページ.ini"));
        g.box.Write("設定_フォルダ.ini", f.box.Read("設定_フォルダ.ini"));
        g.files.LoadPages(g.pages);
        g.files.LoadSlots(g.pages, g.slots);
        QCOMPARE(g.pages.PageCount, 3);
        QCOMPARE(g.pages.PageNames[0], f.pages.PageNames[0]);
        QCOMPARE(
            g.pages.PageNames[1], QStringLiteral("2グループ")); // a short file names empty pages
        QCOMPARE(g.pages.PageNames[2], f.pages.PageNames[2]);
        for (int p = 0; p < 3; ++p) {
            for (int s = 0; s < SlotsPerPage; ++s) {
                QCOMPARE(g.slots.Slot(p, s).FolderName, f.slots.Slot(p, s).FolderName);
                QCOMPARE(g.slots.Slot(p, s).FolderPath, f.slots.Slot(p, s).FolderPath);
            }
        }

        QVERIFY(InsertPage(f.pages, f.slots, 3, f.prompts));
        QVERIFY(f.files.SaveSlots(f.pages, f.slots, f.settings));
        QCOMPARE(f.Lines("設定_個別転送.ini").size(), 40);
    }

    void aFailedSaveKeepsFilesAndTables()
    {
        PagesFixture f(2);
        ScratchMount disk(f.box.Path());
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        QVERIFY(f.files.SavePages(f.pages));
        QVERIFY(f.files.SaveSlots(f.pages, f.slots, f.settings));
        const QByteArray pagesBefore = f.box.Read("設定_ページ.ini");
        const QByteArray slotsBefore = f.box.Read("設定_フォルダ.ini");
        QVERIFY(disk.MakeReadOnly());

        QVERIFY(InsertPage(f.pages, f.slots, 2, f.prompts));
        QVERIFY(!f.files.SavePages(f.pages));
        QVERIFY(!f.files.SaveSlots(f.pages, f.slots, f.settings));
        QCOMPARE(f.prompts.messages.size(), 2); // one a save, naming the first file refused
        QVERIFY(f.prompts.messages[0].text.contains(f.files.PageFilePath()));
        QVERIFY(f.prompts.messages[1].text.contains(f.files.SlotFilePath()));
        QCOMPARE(f.box.Read("設定_ページ.ini"), pagesBefore);
        QCOMPARE(f.box.Read("設定_フォルダ.ini"), slotsBefore);
        QCOMPARE(f.pages.PageCount, 3);
    }
};

QTEST_GUILESS_MAIN(PageTablesTest)
#include "tst_page_tables.moc"
