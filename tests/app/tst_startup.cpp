#include "app/Lifecycle.h"
#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "settings/ConfigFolder.h"
#include "support/TestSupport.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace vorn;
using namespace vorn::test;

namespace {

// A program whose base folder is a sandbox.
struct Program {
    explicit Program(const Sandbox& base)
        : context(base.Path(), ResolveConfigFolder(base.Path()), prompts)
    {
    }

    // Start-up as the window runs it: before the window shows, and once it has.
    void Start(const QStringList& arguments = {}, const QString& launchFolder = QDir::rootPath())
    {
        lifecycle.Form_Load({ arguments, launchFolder });
        bool done = false;
        lifecycle.Form_Shown([&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }));
    }

    FakeWindow window;
    RecordingPrompts prompts;
    ProgramContext context;
    ProgramStores stores { context, window };
    Browser browser { context, window };
    Lifecycle lifecycle { context, stores.PageStore, stores.Settings, stores.Undo, browser,
        window };
};

const QString kMissingPath = QStringLiteral("指定のパスが見つかりません");

// The user's folders as xdg-user-dirs writes them into user-dirs.dirs, under a home
// folder of the test's own, for as long as this lives. A name left empty stands for
// the home folder itself.
class UserFolders {
public:
    UserFolders(const Sandbox& home, const QList<QPair<QString, QString>>& folders)
        : savedHome_(qgetenv("HOME"))
        , savedConfigHome_(qgetenv("XDG_CONFIG_HOME"))
    {
        QByteArray file;
        for (const auto& [key, name] : folders)
            file += "XDG_" + key.toUtf8() + "_DIR=\"$HOME/" + name.toUtf8() + "\"\n";
        home.MakeFolder(".config");
        home.Write(".config/user-dirs.dirs", file);
        qputenv("HOME", QFile::encodeName(home.Path().chopped(1)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.FilePath(".config")));
    }
    ~UserFolders()
    {
        qputenv("HOME", savedHome_);
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

private:
    QByteArray savedHome_;
    QByteArray savedConfigHome_;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { savedCurrent_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(savedCurrent_); }

    void firstStartCreatesTheConfigFolderAndADefaultPage()
    {
        Sandbox base;
        Sandbox home;
        home.MakeFolder("写真");
        home.MakeFolder("Documents");
        const UserFolders folders(home, { { "PICTURES", "写真" }, { "DOCUMENTS", "Documents" } });
        Program program(base);
        program.Start();

        const ProgramContext& c = program.context;
        QCOMPARE(QDir::currentPath() + u'/', base.Path());
        QVERIFY(IsFolder(base.FilePath("config")));
        QCOMPARE(c.ConfigFolder, base.FilePath("config/"));
        QCOMPARE(c.Pages.PageCount, 1);
        QCOMPARE(c.Pages.CurrentPage, 0);
        QCOMPARE(c.Pages.PageNames[0], QStringLiteral("新規ページ"));
        QCOMPARE(c.Slots.Slot(0, 0),
            (DestinationSlot { QStringLiteral("写真"), home.FilePath("写真/"), 0, {}, 1 }));
        QCOMPARE(c.Slots.Slot(0, 1),
            (DestinationSlot {
                QStringLiteral("Documents"), home.FilePath("Documents/"), 0, {}, 1 }));
        QCOMPARE(c.Slots.Slot(0, 2), DestinationSlot {});
        // Pictures fit the view, and the window opens centred at two thirds of the
        // screen; every other option is at its default.
        OptionSettings fitted;
        fitted.CurrentFullMode = true;
        QCOMPARE(c.Options, fitted);
        QCOMPARE(program.window.applied,
            std::optional(WindowPlacement { 320, 180, 1600, 900, WindowPlacement::Normal }));
        QCOMPARE(c.Formats, PictureFormats());
        QVERIFY(c.State.Images.SourceFolder.isEmpty());
        QCOMPARE(program.window.statusUpdates, 1);
        QCOMPARE(program.window.paneFills, 1);
        QVERIFY(program.prompts.messages.isEmpty());
        // The default page is not saved until the user changes something.
        QCOMPARE(base.Entries("config"), QStringList {});
    }

    // The first page offers the user's pictures and documents folders, those that
    // exist, from slot 0 on; a folder xdg-user-dirs turned off (set to the home folder)
    // or one that does not exist is not offered.
    void firstStartOffersTheUsersOwnFolders_data()
    {
        QTest::addColumn<QStringList>("pictures"); // "-": not in the file; "~": the home folder
        QTest::addColumn<QStringList>("documents"); // the name, and "made" when it exists
        QTest::addColumn<QStringList>("slots"); // the names of slots 0 and 1
        QTest::newRow("both") << QStringList { "Pictures", "made" }
                              << QStringList { "Documents", "made" }
                              << QStringList { "Pictures", "Documents" };
        QTest::newRow("no pictures folder")
            << QStringList { "Pictures" } << QStringList { "文書", "made" }
            << QStringList { "文書", "" };
        QTest::newRow("pictures turned off")
            << QStringList { "~" } << QStringList { "Documents", "made" }
            << QStringList { "Documents", "" };
        QTest::newRow("neither") << QStringList { "Pictures" } << QStringList { "Documents" }
                                 << QStringList { "", "" };
    }
    void firstStartOffersTheUsersOwnFolders()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, documents);
        QFETCH(QStringList, slots);
        Sandbox base;
        Sandbox home;
        for (const QStringList& folder : { pictures, documents })
            if (folder.contains("made"))
                home.MakeFolder(folder[0]);
        const UserFolders folders(home,
            { { "PICTURES", pictures[0] == u"~" ? QString() : pictures[0] },
                { "DOCUMENTS", documents[0] } });
        Program program(base);
        program.Start();
        for (int slot = 0; slot < 2; ++slot) {
            const DestinationSlot& preset = program.context.Slots.Slot(0, slot);
            QCOMPARE(preset.FolderName, slots[slot]);
            QCOMPARE(preset.FolderPath,
                slots[slot].isEmpty() ? QString() : home.FilePath(slots[slot] + u'/'));
        }
        QCOMPARE(program.context.Slots.Slot(0, 2), DestinationSlot {});
    }

    // Once an option file exists, it alone says how pictures show and where the
    // window is; one without a placement places nothing.
    void aSavedOptionFileKeepsWhatItSays()
    {
        Sandbox base;
        base.MakeFolder("config");
        base.Write("config/設定_オプション.ini", "\"owMode\",1\r\n");
        Program program(base);
        program.Start();
        QVERIFY(!program.context.Options.CurrentFullMode);
        QCOMPARE(program.window.applied, std::nullopt);
    }

    // A folder registered on the first start, before any page was saved, is still
    // there at the next start.
    void aFolderRegisteredOnTheFirstStartStays()
    {
        Sandbox base;
        Sandbox home;
        home.MakeFolder("Pictures");
        const UserFolders folders(home, { { "PICTURES", "Pictures" } });
        {
            Program first(base);
            first.Start();
            DestinationSlot& slot = first.context.Slots.Slot(0, 3);
            slot.FolderName = QStringLiteral("海");
            slot.FolderPath = QStringLiteral("/photos/sea/");
            QVERIFY(first.stores.PageStore.SaveSlots(
                first.context.Pages, first.context.Slots, first.stores.Settings));
        }
        Program next(base);
        next.Start();
        QCOMPARE(next.context.Pages.PageCount, 1);
        QCOMPARE(next.context.Slots.Slot(0, 3).FolderPath, QStringLiteral("/photos/sea/"));
        QCOMPARE(next.context.Slots.Slot(0, 0).FolderPath, home.FilePath("Pictures/"));
    }

    void savedFilesAreLoadedInOrder()
    {
        Sandbox base;
        base.MakeFolder("config");
        base.MakeFolder("dll");
        base.Write("dll/ifPNG.spi", "");
        base.Write("config/設定_ページ.ini", EncodeSettingsText("旅行\r\n家族\r\n"));
        base.Write("config/設定_フォルダ.ini", EncodeSettingsText("海\r\n/photos/sea/\r\n"));
        base.Write("config/設定_オプション.ini",
            "\"owMode\",2\r\n\"CurrentPageNum\",1\r\n"
            "\"StateWndMain\",1,2,301,402,3\r\n");
        base.Write("config/設定_個別転送.ini", "\"IndividualTrans\",0,0,1,\"sea\",8\r\n");
        Program program(base);
        program.Start();

        const ProgramContext& c = program.context;
        QCOMPARE(c.Pages.PageCount, 2);
        QCOMPARE(c.Pages.CurrentPage, 1);
        QCOMPARE(c.Pages.PageNames[1], QStringLiteral("家族"));
        QCOMPARE(c.Slots.Slot(0, 0), (DestinationSlot { "海", "/photos/sea/", 1, "sea", 8 }));
        QCOMPARE(c.Options.owMode, 2);
        QCOMPARE(program.window.applied, std::optional(WindowPlacement { 1, 2, 301, 402, 3 }));
        // The plug-in file is no library: it is left out, and the user told once.
        QCOMPARE(c.Formats, PictureFormats());
        QCOMPARE(program.prompts.messages.size(), 1);
        QVERIFY(program.prompts.messages[0].text.contains("ifPNG.spi: 読み込めません"));
    }

    void aSavedCurrentPageOutsideThePagesIsReset_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("current");
        QTest::newRow("250") << 250 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("7 of three") << 7 << 0;
        QTest::newRow("2 of three") << 2 << 2;
    }
    void aSavedCurrentPageOutsideThePagesIsReset()
    {
        QFETCH(int, saved);
        QFETCH(int, current);
        Sandbox base;
        base.MakeFolder("config");
        base.Write("config/設定_ページ.ini", "a\r\nb\r\nc\r\n");
        base.Write("config/設定_オプション.ini", "\"CurrentPageNum\"," + QByteArray::number(saved));
        Program program(base);
        program.Start();
        QCOMPARE(program.context.Pages.PageCount, 3);
        QCOMPARE(program.context.Pages.CurrentPage, current);
    }

    void theStartPathOpensAFolderOrAPicturesFolder_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("sourceFolder"); // relative to the sandbox; "-" none opened
        QTest::addColumn<bool>("missing");
        QTest::newRow("no argument") << ""
                                     << "-" << false;
        QTest::newRow("folder without slash") << "@My Pics"
                                              << "My Pics/" << false;
        QTest::newRow("folder with slash") << "@My Pics/"
                                           << "My Pics/" << false;
        QTest::newRow("relative to launch folder") << "My Pics"
                                                   << "My Pics/" << false;
        QTest::newRow("picture") << "@My Pics/a.jpg"
                                 << "My Pics/" << false;
        QTest::newRow("hidden picture") << "@My Pics/.b.jpg"
                                        << "-" << true;
        QTest::newRow("nothing there") << "@nowhere/a.jpg"
                                       << "-" << true;
    }
    void theStartPathOpensAFolderOrAPicturesFolder()
    {
        QFETCH(QString, argument);
        QFETCH(QString, sourceFolder);
        QFETCH(bool, missing);
        Sandbox base;
        Sandbox photos;
        photos.MakeFolder("My Pics");
        photos.Write("My Pics/a.jpg", "jpeg");
        photos.Write("My Pics/.b.jpg", "jpeg");
        if (argument.startsWith(u'@'))
            argument = photos.Path() + argument.mid(1);

        Program program(base);
        program.Start(
            argument.isEmpty() ? QStringList {} : QStringList { argument, "extra" }, photos.Path());

        const QString opened = program.context.State.Images.SourceFolder;
        QCOMPARE(opened, sourceFolder == u"-" ? QString() : photos.Path() + sourceFolder);
        QCOMPARE(program.prompts.messages.isEmpty(), !missing);
        QCOMPARE(program.prompts.messages.size(), missing ? 1 : 0);
        if (missing) {
            QCOMPARE(program.prompts.messages[0].text, kMissingPath);
            QCOMPARE(program.prompts.messages[0].title, QStringLiteral("パラメータ判定"));
        }
    }

    void closingSavesOnlyTheOptionFile()
    {
        Sandbox base;
        Program program(base);
        program.Start();
        program.context.Pages.CurrentPage = 0;
        program.context.Options.CurrentFullMode = true;
        program.window.placement = { 5, 6, 705, 506, WindowPlacement::Maximized };
        program.lifecycle.Form_Unload();
        QCOMPARE(base.Entries("config"), QStringList { "設定_オプション.ini" });
        const QByteArray file = base.Read("config/設定_オプション.ini");
        QVERIFY(file.contains("\"CurrentFullMode\",-1\r\n"));
        QVERIFY(file.endsWith("\"StateWndMain\",5,6,705,506,3\r\n\"ExifOrientation\","
                              "1\r\n\"InterfaceLanguage\",0\r\n\"GroupShotFiles\",1\r\n"
                              "\"ShowFilmstrip\",0\r\n"));
    }

    // An installed copy in a read-only folder keeps its settings in the user's own
    // configuration folder instead.
    void aReadOnlyBaseFolderUsesTheUsersConfigFolder()
    {
        Sandbox base;
        Sandbox home;
        const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.Path().toUtf8());
        QCoreApplication::setApplicationName("vorn");
        ScratchMount readOnly(base.Path());
        if (!readOnly.Mounted() || !readOnly.MakeReadOnly())
            QSKIP("cannot mount a read-only file system here");

        Program program(base);
        program.Start();
        program.lifecycle.Form_Unload();
        QCOMPARE(program.context.ConfigFolder, home.FilePath("vorn/config/"));
        QVERIFY(home.Exists("vorn/config/設定_オプション.ini"));
        QVERIFY(program.prompts.messages.isEmpty());
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }

    // What a save killed part way left in the config folder goes at the next start,
    // by its exact name and only once it is old; everything else stays.
    void aKilledSavesLeftoversGoAtTheNextStart()
    {
        Sandbox base;
        base.MakeFolder("config");
        const QStringList leftovers { ".設定_ページ.ini.Ab12Cd", ".設定_フォルダ.ini.x9Y8z7.old",
            ".元に戻す.journal.Zz0Zz0" };
        const QStringList kept { ".設定_オプション.ini.Qw3Er4", ".設定_ページ.ini.bak",
            "設定_ページ.ini.Ab12Cd", ".other.ini.Ab12Cd" };
        for (const QString& name : leftovers + kept) {
            base.Write("config/" + name, "x");
            if (name != kept.first()) // that one is fresh: a save under way
                QVERIFY(Age(base.FilePath("config/" + name), 3600));
        }
        Program program(base);
        program.Start();
        for (const QString& name : leftovers)
            QVERIFY2(!base.Exists("config/" + name), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(base.Exists("config/" + name), qPrintable(name));
    }

private:
    QString savedCurrent_;
};

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
