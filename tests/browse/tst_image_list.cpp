/*
 * Checks how a folder becomes an ordered list of picture names, and which entry is current after a
 * folder is opened, a file is opened or an entry is removed. The tests write files into a sandbox,
 * let the browser list them, and read the result from the ImageList held in the shared program
 * state. Positions count from 1, and 0 means that the list is empty. The listing order is held
 * against ComesBefore, and a last group checks the path helpers by themselves.
 */
#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "browse/FolderListing.h"
#include "core/ImageList.h"
#include "core/ProgramContext.h"
#include "platform/FileSystem.h"
#include "support/BrowsingFixture.h"
#include "support/TestSupport.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A browser over a sandbox whose files hold no real pictures: these tests are about
// which names are listed and which is current.
struct Listing : BrowsingFixture {
    explicit Listing(bool png = true)
    {
        // No plug-in is loaded here: naming the extension in the context's formats is enough for
        // PNG names to be listed. Without it, a.png is passed over.
        if (png)
            context.Formats = PictureFormats({ ".png" });
    }

    // Refers into the program state that the browser writes to, so a test sees a new listing
    // without fetching it again.
    ImageList& list = context.State.Images;
};

} // namespace

class ImageListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void imageNamesByExtension_data()
    {
        // Two answers for one name: with .png among the plug-in extensions, and with the built-in
        // formats alone. Only the PNG row differs between them.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withPlugin");
        QTest::addColumn<bool>("withoutPlugin");
        QTest::newRow("jpg") << "a.jpg" << true << true;
        QTest::newRow("upper case") << "B.JPG" << true << true;
        QTest::newRow("mixed gif") << "d.Gif" << true << true;
        QTest::newRow("bmp") << "x.bmp" << true << true;
        QTest::newRow("png") << "a.png" << true << false;
        QTest::newRow("jpeg") << "c.jpeg" << true << true;
        QTest::newRow("other JPEG names") << "c.JFIF" << true << true;
        QTest::newRow("jpe") << "c.jpe" << true << true;
        QTest::newRow("tif") << "t.tif" << false << false;
        // The dot decides: ".gif" counts as a picture although nothing stands before its
        // extension, while "gif" has no extension at all.
        QTest::newRow("only the extension") << ".gif" << true << true;
        QTest::newRow("short") << "gif" << false << false;
        QTest::newRow("dot inside") << "a.jpg.txt" << false << false;
    }
    void imageNamesByExtension()
    {
        QFETCH(QString, name);
        QFETCH(bool, withPlugin);
        QFETCH(bool, withoutPlugin);
        QCOMPARE(IsImageFile(name, PictureFormats({ ".png" })), withPlugin);
        QCOMPARE(IsImageFile(name, PictureFormats()), withoutPlugin);
    }

    // Names keep their case and are ordered as a Windows file system orders them,
    // by upper-case form: '_' (after 'Z') sorts after letters.
    void listingKeepsCaseAndOrdersByName()
    {
        Listing l;
        const QString folder = l.base.MakeFolder("Pics");
        for (const char* name : { "B.JPG", "a.png", "c.jpeg", "d.Gif", "IMG_0002.jpg",
                 "img_0001.jpg", "IMGA.jpg", ".hidden.jpg", "b.jpg" })
            l.base.Write(QStringLiteral("Pics/") + name, "x");
        l.base.MakeFolder("Pics/folder.jpg");
        l.base.MakeFolder("Pics/sub");
        // A link to a picture is one; a pipe, or a link to nothing, is not.
        const QByteArray pics = QFile::encodeName(folder);
        // The link's target is relative, so it resolves against the link's own folder and finds
        // Pics/B.JPG.
        QCOMPARE(::symlink("B.JPG", pics + "zlink.jpg"), 0);
        QCOMPARE(::symlink("gone.jpg", pics + "dead.jpg"), 0);
        // A pipe has to be left out by its file type, since its name looks like a picture's.
        QCOMPARE(::mkfifo(pics + "pipe.jpg", 0600), 0);
        const QString japanese = QStringLiteral("写真.JPG");
        l.base.Write("Pics/" + japanese, "x");

        // MakeFolder's path ends in a slash. It is opened without one here, and SourceFolder must
        // have it again, because file names are appended to it directly.
        l.browser.OpenSourceFolder(folder.chopped(1));
        QCOMPARE(l.list.SourceFolder, folder);
        // Upper-case forms decide: IMGA precedes img_0001 because 'A' is 0x41 and '_' is 0x5F;
        // lower-case forms would turn that round, 'a' being 0x61. B.JPG and b.jpg are equal in
        // upper case, and the capital comes first. The folder named folder.jpg, the dead link and
        // the pipe are absent.
        const QStringList expected { ".hidden.jpg", "a.png", "B.JPG", "b.jpg", "c.jpeg", "d.Gif",
            "IMGA.jpg", "img_0001.jpg", "IMG_0002.jpg", "zlink.jpg", japanese };
        QCOMPARE(l.list.ImageNames, expected);
        QCOMPARE(l.list.CurrentIndex, 1);

        // A second browser, without the PNG extension, lists the first one's folder: the eleven
        // names less a.png make ten.
        Listing noPlugin(false);
        noPlugin.list.SourceFolder = folder;
        noPlugin.browser.ListImages();
        QVERIFY(!noPlugin.list.ImageNames.contains("a.png"));
        QCOMPARE(noPlugin.list.ImageCount(), 10);
    }

    void openingAFileKeepsTheFoldersCase()
    {
        Listing l;
        l.base.MakeFolder("My Pics");
        l.base.Write("My Pics/A.jpg", "x");
        l.base.Write("My Pics/B.JPG", "x");
        l.browser.OpenImageFile(l.base.FilePath("My Pics/B.JPG"));
        QCOMPARE(l.list.SourceFolder, l.base.FilePath("My Pics/"));
        QCOMPARE(l.list.CurrentIndex, 2);
        QCOMPARE(l.list.ImagePath(2), l.base.FilePath("My Pics/B.JPG"));

        // The extension is no picture's, so neither the list nor the current entry changes.
        l.browser.OpenImageFile(l.base.FilePath("My Pics/notes.txt")); // ignored
        QCOMPARE(l.list.CurrentIndex, 2);
    }

    void anEmptyFolderClearsTheView()
    {
        Listing l;
        l.base.MakeFolder("full");
        l.base.Write("full/a.jpg", "x");
        l.browser.OpenSourceFolder(l.base.FilePath("full"));
        QCOMPARE(l.list.ImageCount(), 1);
        // Opening an empty folder has to undo what the full one set: no names, index 0 and no
        // loaded picture.
        l.browser.OpenSourceFolder(l.base.MakeFolder("empty"));
        QCOMPARE(l.list.ImageCount(), 0);
        QCOMPARE(l.list.CurrentIndex, 0);
        QCOMPARE(l.context.State.PictureLoaded, false);
    }

    void removingTheCurrentEntry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("currentName");
        // Removing entry 2 of 3 leaves 1.jpg and 3.jpg; the index stays 2 and now means 3.jpg, so
        // the view moves on to the next picture.
        QTest::newRow("middle") << 3 << 2 << 2 << "3.jpg";
        QTest::newRow("last wraps to first") << 3 << 3 << 1 << "1.jpg";
        QTest::newRow("only") << 1 << 1 << 0 << "";
    }
    void removingTheCurrentEntry()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, after);
        QFETCH(QString, currentName);
        Listing l;
        // The list is filled by hand, with names that have no files behind them, so only the
        // bookkeeping is tested.
        for (int i = 1; i <= count; ++i)
            l.list.ImageNames << QStringLiteral("%1.jpg").arg(i);
        l.list.SourceFolder = l.base.Path();
        l.list.CurrentIndex = current;
        l.context.State.PictureLoaded = true;
        l.browser.RemoveCurrentImage();
        QCOMPARE(l.list.ImageCount(), count - 1);
        QCOMPARE(l.list.CurrentIndex, after);
        if (after == 0)
            QCOMPARE(l.context.State.PictureLoaded, false);
        else
            QCOMPARE(l.list.ImageName(after), currentName);
    }

    // Whatever the names (mixed case, '_' and digits, long ones sharing a prefix, and
    // one not in ASCII), the listing orders them as ComesBefore does.
    void theListingOrdersAsComesBefore_data()
    {
        QTest::addColumn<bool>("withJapanese");
        QTest::newRow("ASCII names") << false;
        QTest::newRow("one name in Japanese") << true;
    }
    void theListingOrdersAsComesBefore()
    {
        QFETCH(bool, withJapanese);
        Listing l;
        const QString folder = l.base.MakeFolder("many");
        const char alphabet[] = "aAbB_zZ09.-";
        QStringList names;
        // A fixed seed gives the same names on every run, and the unsigned arithmetic may wrap.
        // Traced for i = 0: the length is 1 + 0, the next seed is 3429651764, its upper half 52332
        // leaves 5 modulo 11, which picks 'z', and the name is Photograph_2024_z.JPG.
        std::uint32_t seed = 7;
        for (int i = 0; i < 300; ++i) {
            QString name = i % 3 == 0 ? QStringLiteral("Photograph_2024_") : QString();
            const int length = 1 + int((seed >> 8) % 24);
            for (int k = 0; k < length; ++k) {
                seed = seed * 1103515245u + 12345u;
                name += QLatin1Char(alphabet[(seed >> 16) % (sizeof alphabet - 1)]);
            }
            name += i % 2 ? QStringLiteral(".jpg") : QStringLiteral(".JPG");
            // Only exact repeats are dropped. Names that differ in case alone both stay, so ties
            // between upper-case forms can occur.
            if (!names.contains(name))
                names << name;
        }
        if (withJapanese)
            names << QStringLiteral("写真_0001.jpg");
        for (const QString& name : names)
            l.base.Write("many/" + name, "x");
        // std::sort promises no order among equal elements, so this comparison relies on
        // ComesBefore telling any two different names apart.
        std::sort(names.begin(), names.end(), ComesBefore);
        l.list.SourceFolder = folder;
        l.browser.ListImages();
        QCOMPARE(l.list.ImageNames, names);
    }

    void aLargeFolderIsListedWhole()
    {
        Listing l;
        const QString folder = l.base.MakeFolder("many");
        for (int i = 0; i < 33000; ++i) {
            // Five padded digits make name order the same as number order, so p32999.jpg must be
            // last. The files stay empty, as listing goes by name and file type.
            QFile file(folder + QStringLiteral("p%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        l.list.SourceFolder = folder;
        l.browser.ListImages();
        QCOMPARE(l.list.ImageCount(), 33000);
        QCOMPARE(l.list.ImageName(33000), QStringLiteral("p32999.jpg"));
    }

    void fileSystemQuestions()
    {
        // The parent comes back without a closing slash, except for the root, which is nothing but
        // the slash.
        QCOMPARE(GetParentFolderName("/home/me/Pics/a.jpg"), QStringLiteral("/home/me/Pics"));
        QCOMPARE(GetParentFolderName("/a.jpg"), QStringLiteral("/"));
        QCOMPARE(GetBaseName("img.0001.JPG"), QStringLiteral("img.0001"));
        QCOMPARE(GetExtensionName("img.0001.JPG"), QStringLiteral("JPG"));
        QCOMPARE(GetExtensionName("README"), QString());
        QCOMPARE(GetBaseName("README"), QStringLiteral("README"));

        Sandbox box;
        box.Write("f.jpg", "12345");
        QVERIFY(FileExists(box.FilePath("f.jpg")));
        QVERIFY(!FileExists(box.Path()));
        QCOMPARE(GetFile(box.FilePath("f.jpg"))->Size, 5);
        QVERIFY(!GetFile(box.FilePath("none.jpg")));
        // A path that does not exist yet is answered with the drive it would be on, here the
        // sandbox's own.
        QCOMPARE(GetDriveName(box.FilePath("not/yet/there.jpg")), GetDriveName(box.Path()));
        QCOMPARE(GetDriveName("/"), QStringLiteral("/"));
    }
};

// Runs under a QCoreApplication, so no display is needed. The .moc include below supplies the
// meta-object code that a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(ImageListTest)
#include "tst_image_list.moc"
