#include "core/OptionSettings.h"
#include "core/SlotTable.h"
#include "settings/ConfigFolder.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsLine.h"
#include "settings/WindowPlacement.h"
#include "support/TestSupport.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// The option and numbering files of one sandboxed config folder.
struct SettingsFixture {
    SettingsFixture() { pages.PageCount = 3; }

    QString OptionPath() const { return files.GetSettingsFilePath(OptionFile); }
    QString NumberingPath() const { return files.GetSettingsFilePath(IndividualTransferFile); }
    void WriteOptions(const QByteArray& text) const
    {
        box.Write(QFileInfo(OptionPath()).fileName(), text);
    }
    void WriteNumbering(const QByteArray& text) const
    {
        box.Write(QFileInfo(NumberingPath()).fileName(), text);
    }
    QByteArray ReadOptions() const { return box.Read(QFileInfo(OptionPath()).fileName()); }
    QByteArray ReadNumbering() const { return box.Read(QFileInfo(NumberingPath()).fileName()); }

    Sandbox box;
    OptionSettings options;
    PageTable pages;
    SlotTable slots;
    FakeWindow window;
    RecordingPrompts prompts;
    SettingsFiles files { box.Path(), options, pages, slots, window, prompts };
};

const QByteArray kDefaultOptionFile = "\"DelTrash\",0\r\n"
                                      "\"DelCaution\",0\r\n"
                                      "\"CursorKeyMode\",1\r\n"
                                      "\"owMode\",0\r\n"
                                      "\"owConnectText\",\"_\"\r\n"
                                      "\"owSequenceNum\",2\r\n"
                                      "\"owSeqStart\",1\r\n"
                                      "\"owMemIndSeqNum\",0\r\n"
                                      "\"CurrentPageNum\",0\r\n"
                                      "\"CurrentFullMode\",0\r\n"
                                      "\"StateWndMain\",10,20,810,620,1\r\n"
                                      "\"ExifOrientation\",1\r\n"
                                      "\"InterfaceLanguage\",0\r\n"
                                      "\"GroupShotFiles\",1\r\n"
                                      "\"KeepZoom\",0\r\n"
                                      "\"ShowFilmstrip\",0\r\n";

} // namespace

class SettingsFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Beside the program where it was built or unpacked and may write; in the user's
    // own folder once it is installed, even for root, who could write beside it.
    void theSettingsFolder_data()
    {
        QTest::addColumn<QString>("marker"); // what the installation left beside it
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("inUsersFolder");
        QTest::newRow("run where it was built") << QString() << false << false;
        QTest::newRow("run where it was built, read-only") << QString() << true << true;
        QTest::newRow("installed, its folder writable") << "file" << false << true;
        QTest::newRow("installed, its folder read-only") << "file" << true << true;
        QTest::newRow("a folder of the marker's name") << "folder" << false << false;
    }

    void theSettingsFolder()
    {
        QFETCH(QString, marker);
        QFETCH(bool, readOnly);
        QFETCH(bool, inUsersFolder);
        if (readOnly && marker.isEmpty() && ::geteuid() == 0)
            QSKIP("root may write into any folder");
        Sandbox program;
        Sandbox user;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.FilePath("xdg")));
        if (marker == u"file")
            program.Write(InstalledMarkerName(), "installed\n");
        else if (marker == u"folder")
            program.MakeFolder(InstalledMarkerName());
        if (readOnly)
            ::chmod(QFile::encodeName(program.Path()).constData(), 0555);
        const QString folder = ResolveConfigFolder(program.Path());
        ::chmod(QFile::encodeName(program.Path()).constData(), 0755);
        QCOMPARE(folder,
            inUsersFolder ? user.FilePath("xdg/vorn/config/") : program.FilePath("config/"));
    }

    void splitLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty") << "" << 0 << QStringList {};
        QTest::newRow("written form") << R"("owMode",2)" << 2 << QStringList { "owMode", "2" };
        QTest::newRow("unquoted") << "DelTrash,1" << 2 << QStringList { "DelTrash", "1" };
        QTest::newRow("comma in quotes")
            << R"("owConnectText"," ,_")" << 2 << QStringList { "owConnectText", " ,_" };
        QTest::newRow("quotes mid-field") << R"(ab"c,d"e,f)" << 2 << QStringList { "abc,de", "f" };
        QTest::newRow("empty key") << ",1,2" << 2 << QStringList { "", "1", "2" };
        QTest::newRow("seven fields")
            << "k,1,2,3,4,5,6" << 7 << QStringList { "k", "1", "2", "3", "4", "5", "6" };
        QTest::newRow("eighth field stops")
            << "k,1,2,3,4,5,6,7" << 0 << QStringList { "k", "1", "2", "3", "4", "5", "6" };
    }
    void splitLine()
    {
        QFETCH(QString, line);
        QFETCH(int, count);
        QFETCH(QStringList, fields);
        SettingsFields split;
        QCOMPARE(SplitSettingsLine(line, split), count);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(split.at(i), fields.value(i));
    }

    void numbersReadLikeTheWriterMeantThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("whole"); // -999: no 16-bit value
        QTest::newRow("plain") << "12" << 12.0 << 12;
        QTest::newRow("blanks then trailing text") << "  7kg" << 7.0 << 7;
        QTest::newRow("negative") << "-1" << -1.0 << -1;
        QTest::newRow("half to even down") << "2.5" << 2.5 << 2;
        QTest::newRow("half to even up") << "3.5" << 3.5 << 4;
        QTest::newRow("negative half") << "-1.5" << -1.5 << -2;
        QTest::newRow("exponent") << "1e3" << 1000.0 << 1000;
        QTest::newRow("no number") << "abc" << 0.0 << 0;
        QTest::newRow("empty") << "" << 0.0 << 0;
        QTest::newRow("too large for 16 bits") << "99999" << 99999.0 << -999;
    }
    void numbersReadLikeTheWriterMeantThem()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(int, whole);
        QCOMPARE(LeadingNumber(text), number);
        const auto value = LeadingWholeNumber(text, -32768, 32767);
        QCOMPARE(value.value_or(-999), whole);
    }

    void wholeNumberFields()
    {
        QCOMPARE(WholeNumberField("42"), std::optional<int>(42));
        QCOMPARE(WholeNumberField(" -7 "), std::optional<int>(-7));
        QCOMPARE(WholeNumberField("4x"), std::nullopt);
        QCOMPARE(WholeNumberField("1.5"), std::nullopt);
        QCOMPARE(WholeNumberField(""), std::nullopt);
        QCOMPARE(WholeNumberField("99999999999"), std::nullopt);
    }

    void defaultsAreWrittenByteForByte()
    {
        SettingsFixture f;
        QVERIFY(f.files.SaveSettingsFile(OptionFile));
        QCOMPARE(f.ReadOptions(), kDefaultOptionFile);
    }

    void numberingFileHasTenLinesPerPage()
    {
        SettingsFixture f;
        DestinationSlot& slot = f.slots.Slot(0, 3);
        slot.EnableNum = 1;
        slot.NumName = "pic";
        slot.NextNum = 12;
        f.slots.Slot(3, 0).NumName = "beyond the last page";
        QVERIFY(f.files.SaveSettingsFile(IndividualTransferFile));
        const QList<QByteArray> lines = f.ReadNumbering().split('\n');
        QCOMPARE(lines.size(), 31); // thirty lines and the empty text after the last line end
        QCOMPARE(lines.at(3), QByteArray("\"IndividualTrans\",0,3,1,\"pic\",12\r"));
        QCOMPARE(lines.at(4), QByteArray("\"IndividualTrans\",0,4,0,\"\",1\r"));
        QCOMPARE(lines.at(29), QByteArray("\"IndividualTrans\",2,9,0,\"\",1\r"));
    }

    void everyOptionSurvivesARoundTrip()
    {
        SettingsFixture f;
        f.options = { 1, 1, 0, 2, "a,b", 5, 0, 1, true };
        f.options.KeepZoom = 1;
        f.pages.CurrentPage = 2;
        f.window.placement = { -5, 0, 1200, 900, WindowPlacement::Maximized };
        f.slots.Slot(2, 9) = { "", "", 1, "zoë,\"x\" ", 77 };
        QVERIFY(f.files.SaveSettingsFile(OptionFile));
        QVERIFY(f.files.SaveSettingsFile(IndividualTransferFile));
        QVERIFY(f.ReadNumbering().startsWith("\xEF\xBB\xBF")); // ë has no code in code page 932

        SettingsFixture g;
        g.WriteOptions(f.ReadOptions());
        g.WriteNumbering(f.ReadNumbering());
        g.files.LoadSettingsFile(OptionFile);
        g.files.LoadSettingsFile(IndividualTransferFile);
        QCOMPARE(g.options, f.options);
        QCOMPARE(g.pages.CurrentPage, 2);
        QCOMPARE(g.window.applied, std::optional(f.window.placement));
        // Quotation marks cannot be stored; the rest of the name is.
        QCOMPARE(g.slots.Slot(2, 9).NumName, QStringLiteral("zoë,x "));
        QCOMPARE(g.slots.Slot(2, 9).NextNum, 77);
        QVERIFY(g.prompts.messages.isEmpty());
    }

    void connectTextIsTrimmedWhenSaved()
    {
        SettingsFixture f;
        f.options.owConnectText = " - ";
        QVERIFY(f.files.SaveSettingsFile(OptionFile));
        QVERIFY(f.ReadOptions().contains("\"owConnectText\",\"-\"\r\n"));
    }

    // Hand-edited and damaged files: what can be read is applied, the rest is passed
    // over without a message, and nothing lands outside the tables.
    void loadingToleratesHandEditedFiles()
    {
        SettingsFixture f;
        f.WriteOptions("DELTRASH,1\r\n"
                       "\"delcaution\",\"1\"\r\n"
                       " owMode,2\r\n" // blank before the key: no match
                       "\"CursorKeyMode\",0,1,2,3,4,5,6\r\n" // eight fields still set it
                       "\"owSequenceNum\",99999\r\n" // no 16-bit value: kept
                       "\"owSeqStart\",abc\r\n" // not a number: reads as 0
                       "\"owConnectText\",\" ~ \"\r\n"
                       "\"CurrentPageNum\",1.5\r\n"
                       "\"CurrentFullMode\",5\r\n"
                       "\"StateWndMain\",1,2,3,4,5,6,7\r\n" // eight fields: ignored
                       "unknown,1\r\n"
                       "\r\n");
        f.files.LoadSettingsFile(OptionFile);
        QCOMPARE(f.options.DelTrash, 1);
        QCOMPARE(f.options.DelCaution, 1);
        QCOMPARE(f.options.owMode, 0);
        QCOMPARE(f.options.CursorKeyMode, 0);
        QCOMPARE(f.options.owSequenceNum, 2);
        QCOMPARE(f.options.owSeqStart, 0);
        QCOMPARE(f.options.owConnectText, QStringLiteral(" ~ "));
        QCOMPARE(f.pages.CurrentPage, 2);
        QCOMPARE(f.options.CurrentFullMode, true);
        QCOMPARE(f.window.applied, std::nullopt);

        f.WriteOptions("\"CurrentFullMode\",0\r\n\"CurrentFullMode\",-1\r\n\"DelTrash\",0\r\n");
        f.files.LoadSettingsFile(OptionFile);
        QCOMPARE(f.options.CurrentFullMode, true); // the later line wins
        QCOMPARE(f.options.DelTrash, 0);
        QVERIFY(f.prompts.messages.isEmpty());
    }

    // A value the program could only misuse (a name that leads out of the folder, a
    // count outside its range) reads as the option's default.
    void valuesOutOfTheirRangeReadAsTheDefault_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("negative digits") << QByteArray("\"owSequenceNum\",-3") << "owSequenceNum"
                                         << "2";
        QTest::newRow("seven digits") << QByteArray("\"owSequenceNum\",6") << "owSequenceNum"
                                      << "2";
        QTest::newRow("start 7") << QByteArray("\"owSeqStart\",7") << "owSeqStart"
                                 << "1";
        QTest::newRow("mode 3") << QByteArray("\"owMode\",3") << "owMode"
                                << "0";
        QTest::newRow("trash 2") << QByteArray("\"DelTrash\",2") << "DelTrash"
                                 << "0";
        QTest::newRow("caution -1") << QByteArray("\"DelCaution\",-1") << "DelCaution"
                                    << "0";
        QTest::newRow("cursor 9") << QByteArray("\"CursorKeyMode\",9") << "CursorKeyMode"
                                  << "1";
        QTest::newRow("remember 2") << QByteArray("\"owMemIndSeqNum\",2") << "owMemIndSeqNum"
                                    << "0";
        QTest::newRow("orientation off") << QByteArray("\"ExifOrientation\",0") << "ExifOrientation"
                                         << "0";
        QTest::newRow("orientation 3") << QByteArray("\"ExifOrientation\",3") << "ExifOrientation"
                                       << "1";
        QTest::newRow("language English")
            << QByteArray("\"InterfaceLanguage\",2") << "InterfaceLanguage"
            << "2";
        QTest::newRow("language 3") << QByteArray("\"InterfaceLanguage\",3") << "InterfaceLanguage"
                                    << "0";
        QTest::newRow("shots apart") << QByteArray("\"GroupShotFiles\",0") << "GroupShotFiles"
                                     << "0";
        QTest::newRow("shots 2") << QByteArray("\"GroupShotFiles\",2") << "GroupShotFiles"
                                 << "1";
        QTest::newRow("zoom kept") << QByteArray("\"KeepZoom\",1") << "KeepZoom"
                                   << "1";
        QTest::newRow("zoom kept 2") << QByteArray("\"KeepZoom\",2") << "KeepZoom"
                                     << "0";
        QTest::newRow("filmstrip") << QByteArray("\"ShowFilmstrip\",1") << "ShowFilmstrip"
                                   << "1";
        QTest::newRow("filmstrip 2") << QByteArray("\"ShowFilmstrip\",2") << "ShowFilmstrip"
                                     << "0";
        QTest::newRow("a slash in the connect text")
            << QByteArray("\"owConnectText\",\"/\"") << "owConnectText"
            << "_";
        QTest::newRow("up and out in the connect text")
            << QByteArray("\"owConnectText\",\"/../\"") << "owConnectText"
            << "_";
        QTest::newRow("a dot in the connect text is fine")
            << QByteArray("\"owConnectText\",\".\"") << "owConnectText"
            << ".";
        QTest::newRow("numbering: a slash in the number name")
            << QByteArray("\"IndividualTrans\",0,1,1,\"sub/x\",5") << "NumName"
            << "";
        QTest::newRow("numbering: enable 7")
            << QByteArray("\"IndividualTrans\",0,1,7,\"x\",5") << "EnableNum"
            << "0";
    }
    void valuesOutOfTheirRangeReadAsTheDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, field);
        QFETCH(QString, value);
        SettingsFixture f;
        f.options.owSequenceNum = 4; // not the default, so a kept value would show
        f.options.DelTrash = 1;
        f.slots.Slot(0, 1).EnableNum = 1;
        f.slots.Slot(0, 1).NumName = "kept";
        f.WriteOptions(line + "\r\n");
        f.WriteNumbering(line + "\r\n");
        f.files.LoadSettingsFile(OptionFile);
        f.files.LoadSettingsFile(IndividualTransferFile);
        const OptionSettings& o = f.options;
        const DestinationSlot& slot = f.slots.Slot(0, 1);
        const QMap<QString, QString> read { { "owSequenceNum", QString::number(o.owSequenceNum) },
            { "owSeqStart", QString::number(o.owSeqStart) },
            { "owMode", QString::number(o.owMode) }, { "DelTrash", QString::number(o.DelTrash) },
            { "DelCaution", QString::number(o.DelCaution) },
            { "CursorKeyMode", QString::number(o.CursorKeyMode) },
            { "owMemIndSeqNum", QString::number(o.owMemIndSeqNum) },
            { "ExifOrientation", QString::number(o.ExifOrientation) },
            { "InterfaceLanguage", QString::number(o.InterfaceLanguage) },
            { "GroupShotFiles", QString::number(o.GroupShotFiles) },
            { "KeepZoom", QString::number(o.KeepZoom) },
            { "ShowFilmstrip", QString::number(o.ShowFilmstrip) },
            { "owConnectText", o.owConnectText }, { "NumName", slot.NumName },
            { "EnableNum", QString::number(slot.EnableNum) } };
        QCOMPARE(read.value(field), value);
    }

    // Start-up reads the language before anything else of the file; the last line for
    // it wins, as for every key, and what cannot be read asks for nothing.
    void theInterfaceLanguageIsReadAheadOfTheRest_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("language");
        QTest::newRow("no line") << kDefaultOptionFile << 0;
        QTest::newRow("English") << QByteArray("\"InterfaceLanguage\",2\r\n") << 2;
        QTest::newRow("any letter case") << QByteArray("\"interfacelanguage\",1\r\n") << 1;
        QTest::newRow("the last line wins")
            << QByteArray("\"InterfaceLanguage\",2\r\n\"InterfaceLanguage\",1\r\n") << 1;
        QTest::newRow("out of range") << QByteArray("\"InterfaceLanguage\",7\r\n") << 0;
        QTest::newRow("no value") << QByteArray("\"InterfaceLanguage\"\r\n") << 0;
    }
    void theInterfaceLanguageIsReadAheadOfTheRest()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, language);
        SettingsFixture f;
        QCOMPARE(int(SettingsFiles::StoredInterfaceLanguage(f.box.Path())), 0); // no file
        f.WriteOptions(file);
        QCOMPARE(int(SettingsFiles::StoredInterfaceLanguage(f.box.Path())), language);
    }

    void windowPlacementNeedsFourReadableEdges_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<int>("show");
        QTest::newRow("all five") << QByteArray("StateWndMain,1,2,300,400,3") << true << 3;
        QTest::newRow("minimised kept") << QByteArray("StateWndMain,1,2,300,400,2") << true << 2;
        QTest::newRow("no show state") << QByteArray("StateWndMain,1,2,300,400") << true << 1;
        QTest::newRow("hidden shows normal")
            << QByteArray("StateWndMain,1,2,300,400,0") << true << 1;
        QTest::newRow("three edges") << QByteArray("StateWndMain,1,2,300") << false << 0;
        QTest::newRow("garbled edge") << QByteArray("StateWndMain,1,2,3x0,400,1") << false << 0;
    }
    void windowPlacementNeedsFourReadableEdges()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, applied);
        QFETCH(int, show);
        SettingsFixture f;
        f.WriteOptions(line + "\r\n");
        f.files.LoadSettingsFile(OptionFile);
        QCOMPARE(f.window.applied.has_value(), applied);
        if (applied) {
            QCOMPARE(*f.window.applied, (WindowPlacement { 1, 2, 300, 400, show }));
        }
    }

    // A first start centres the window at two thirds of the screen's free area, but
    // never smaller than the window was designed nor larger than the area.
    void theFirstPlacementIsCentredAtTwoThirds_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QRect designed(0, 0, 639, 528);
        QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QRect(320, 180, 1280, 720);
        QTest::newRow("under a top panel")
            << QRect(0, 32, 1920, 1048) << QRect(320, 207, 1280, 698);
        QTest::newRow("second screen") << QRect(1920, 0, 1200, 1920) << QRect(2120, 320, 800, 1280);
        QTest::newRow("small screen: the designed size")
            << QRect(0, 0, 800, 600) << QRect(80, 36, 639, 528);
        QTest::newRow("tiny screen: the whole area")
            << QRect(0, 0, 600, 400) << QRect(0, 0, 600, 400);
        QTest::newRow("no screen: as designed") << QRect() << designed;
    }
    void theFirstPlacementIsCentredAtTwoThirds()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        const WindowPlacement p
            = FirstStartPlacement(available, { 0, 0, 639, 528, WindowPlacement::Maximized });
        QCOMPARE(QRect(p.Left, p.Top, p.Right - p.Left, p.Bottom - p.Top), placed);
        QCOMPARE(p.Show, int(WindowPlacement::Normal));
    }

    void numberingLinesOutsideTheTableAreIgnored()
    {
        SettingsFixture f;
        f.WriteNumbering("\"IndividualTrans\",0,1,1,\"cat\",5\r\n"
                         "\"IndividualTrans\",250,9,1,\"last entry\",2\r\n"
                         "\"IndividualTrans\",251,0,1,\"page too far\",2\r\n"
                         "\"IndividualTrans\",-1,0,1,\"negative page\",2\r\n"
                         "\"IndividualTrans\",0,10,1,\"slot too far\",2\r\n"
                         "\"IndividualTrans\",1,2,1,\"five fields\"\r\n"
                         "\"IndividualTrans\",1,3,1,\"bad number\",x7\r\n"
                         "\"IndividualTrans\",1,4,1,\"eight\",3,4,5\r\n"
                         "individualtrans,1,5,1,plain,9\r\n");
        f.files.LoadSettingsFile(IndividualTransferFile);
        QCOMPARE(f.slots.Slot(0, 1), (DestinationSlot { "", "", 1, "cat", 5 }));
        QCOMPARE(f.slots.Slot(250, 9), (DestinationSlot { "", "", 1, "last entry", 2 }));
        QCOMPARE(f.slots.Slot(1, 2), (DestinationSlot { "", "", 1, "five fields", 1 }));
        QCOMPARE(f.slots.Slot(1, 3), (DestinationSlot { "", "", 1, "bad number", 1 }));
        QCOMPARE(f.slots.Slot(1, 4), DestinationSlot {});
        QCOMPARE(f.slots.Slot(1, 5), (DestinationSlot { "", "", 1, "plain", 9 }));
        QCOMPARE(f.slots.Slot(0, 0), DestinationSlot {});
        QCOMPARE(f.slots.Slot(0, 9), DestinationSlot {});
    }

    void defaultsResetNumberingOnly()
    {
        SettingsFixture f;
        f.options.owMode = 2;
        f.slots.Slot(250, 9) = { "name", "/path/", 1, "n", 40 };
        SetDefaultOptions(f.options, f.slots);
        QCOMPARE(f.options, OptionSettings {});
        QCOMPARE(f.slots.Slot(250, 9), (DestinationSlot { "name", "/path/", 0, "", 1 }));
    }

    void aSaveThatFailsIsReportedOnce()
    {
        SettingsFixture f;
        ScratchMount disk(f.box.Path());
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        QVERIFY(f.files.SaveSettingsFile(OptionFile));
        QVERIFY(disk.MakeReadOnly());
        f.options.DelTrash = 1;
        QVERIFY(!f.files.SaveSettingsFile(OptionFile));
        QCOMPARE(f.prompts.messages.size(), 1);
        QVERIFY(f.prompts.messages.first().text.contains(f.OptionPath()));
        QCOMPARE(f.prompts.messages.first().title, QStringLiteral("Vorn"));
        QCOMPARE(f.ReadOptions(), kDefaultOptionFile);
        QCOMPARE(f.options.DelTrash, 1);
    }

    // What a save reports: nothing when the new file is safely in; "not saved" only
    // when the old file still stands; and the truth when the new file is in but the
    // folder could not be flushed.
    void aSaveReportsWhatItLeftOnTheDisk()
    {
        RecordingPrompts prompts;
        QVERIFY(ReportSettingsSave({ true, true, {}, {} }, prompts));
        QVERIFY(prompts.messages.isEmpty());
        QVERIFY(!ReportSettingsSave({ false, false, "/c/a.ini", "No space" }, prompts));
        QCOMPARE(prompts.messages.last().text,
            QStringLiteral("設定ファイルを保存できませんでした。\n/c/a.ini\nNo space"));
        QVERIFY(ReportSettingsSave({ true, false, "/c/a.ini", "I/O error" }, prompts));
        QCOMPARE(prompts.messages.last().text,
            QStringLiteral("設定ファイルを保存しましたが、ディスクへの書き込みを確認できませんでし"
                           "た。\n/c/a.ini\nI/O error"));
    }
};

QTEST_GUILESS_MAIN(SettingsFilesTest)
#include "tst_settings_files.moc"
