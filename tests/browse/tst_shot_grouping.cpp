#include "browse/Browser.h"
#include "browse/FolderListing.h"
#include "browse/ShotGrouping.h"
#include "core/ImageList.h"
#include "core/ProgramContext.h"
#include "support/BrowsingFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// Each entry as "name" or "name: companion, companion".
QStringList Described(const ListedPictures& listed)
{
    QStringList described;
    for (const QString& name : listed.Names) {
        const QStringList companions = listed.Companions.value(name);
        described << (companions.isEmpty() ? name : name + ": " + companions.join(", "));
    }
    return described;
}

} // namespace

// Which files of a folder make one shot, and which entry stands for it.
class ShotGroupingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filesOfAShotAreOneEntry_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("plugins"); // what the loaded plug-ins read
        QTest::addColumn<QStringList>("entries");
        const QStringList raw { ".cr2", ".heic", ".png" };
        QTest::newRow("RAW, JPEG and sidecars by either name")
            << QStringList { "IMG_0001.CR2", "IMG_0001.JPG", "IMG_0001.xmp", "IMG_0001.CR2.xmp",
                   "IMG_0001.JPG.dop", "IMG_0002.JPG" }
            << raw
            << QStringList { "IMG_0001.JPG: IMG_0001.CR2, IMG_0001.CR2.xmp, IMG_0001.JPG.dop, "
                             "IMG_0001.xmp",
                   "IMG_0002.JPG" };
        QTest::newRow("a RAW alone shows its preview, with its RawTherapee profile")
            << QStringList { "DSC_7.NEF", "DSC_7.NEF.pp3" } << QStringList { ".nef" }
            << QStringList { "DSC_7.NEF: DSC_7.NEF.pp3" };
        QTest::newRow("a RAW the program cannot show goes with its JPEG all the same")
            << QStringList { "a.ARW", "a.jpg", "b.ARW", "b.xmp" } << QStringList {}
            << QStringList { "a.jpg: a.ARW" };
        QTest::newRow("a HEIC with its Live Photo and its edits") << QStringList { "IMG_3.HEIC",
            "IMG_3.MOV", "IMG_3.AAE" } << raw << QStringList { "IMG_3.HEIC: IMG_3.AAE, IMG_3.MOV" };
        QTest::newRow("a movie beside a JPEG is no Live Photo") << QStringList { "IMG_4.JPG",
            "IMG_4.MOV", "IMG_4.THM" } << raw << QStringList { "IMG_4.JPG: IMG_4.THM" };
        QTest::newRow("a PNG beside a JPEG stays apart with its own sidecars")
            << QStringList { "a.jpg", "a.png", "a.png.xmp", "a.xmp" } << raw
            << QStringList { "a.jpg: a.xmp", "a.png: a.png.xmp" };
        QTest::newRow("two JPEGs of one name are no shot") << QStringList { "b.jpeg", "b.jpg",
            "b.xmp", "b.jpg.xmp" } << raw << QStringList { "b.jpeg", "b.jpg: b.jpg.xmp" };
        QTest::newRow("two RAWs of one name (a DNG made from the CR2) are no shot")
            << QStringList { "e.CR2", "e.DNG", "e.JPG", "e.xmp", "e.JPG.xmp" } << raw
            << QStringList { "e.CR2", "e.JPG: e.JPG.xmp" };
        QTest::newRow("names differ in case: two pictures")
            << QStringList { "IMG_5.JPG", "img_5.cr2", "img_5.XMP" } << raw
            << QStringList { "img_5.cr2: img_5.XMP", "IMG_5.JPG" };
        QTest::newRow("a sidecar alone, and hidden names") << QStringList { "c.xmp", ".xmp", ".jpg",
            "d.CR2.xmp" } << raw << QStringList { ".jpg" };
    }
    void filesOfAShotAreOneEntry()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, plugins);
        QFETCH(QStringList, entries);
        Sandbox box;
        for (const QString& name : files)
            box.Write(name, "x");
        const PictureFormats formats(plugins);
        QCOMPARE(Described(ListFolderPictures(box.Path(), formats, ShotFiles::Together)), entries);
        // Apart, every picture is an entry of its own and nothing else is listed.
        QCOMPARE(ListFolderPictures(box.Path(), formats, ShotFiles::Apart).Names,
            ListImageNames(box.Path(), formats));
    }

    // A link is never moved or copied through, so it never goes along with a picture:
    // it stays an entry of its own, or nothing.
    void linksStayApart()
    {
        Sandbox box;
        for (const char* name : { "a.jpg", "a.CR2", "elsewhere.xmp", "b.jpg", "c.jpg" })
            box.Write(name, "x");
        QVERIFY(QFile::link(box.FilePath("elsewhere.xmp"), box.FilePath("a.xmp")));
        QVERIFY(QFile::link(box.FilePath("c.jpg"), box.FilePath("b.CR2")));
        QCOMPARE(Described(ListFolderPictures(
                     box.Path(), PictureFormats({ ".cr2" }), ShotFiles::Together)),
            (QStringList { "a.jpg: a.CR2", "b.CR2", "b.jpg", "c.jpg" }));
    }

    void theStatusLineSaysWhatTheShotHolds()
    {
        QCOMPARE(
            ShotSummary("IMG_0001.JPG", { "IMG_0001.CR2", "IMG_0001.CR2.xmp", "IMG_0001.xmp" }),
            QStringLiteral("IMG_0001.JPG +CR2 +CR2.xmp +xmp"));
        QCOMPARE(ShotSummary("a.jpg", {}), QStringLiteral("a.jpg"));
    }

    // Opened by the RAW's path (from a file manager, say), the folder opens at the shot.
    void openingAFileOfAShotShowsTheShot()
    {
        BrowsingFixture f;
        f.context.Formats = PictureFormats({ ".cr2" });
        f.base.Write("IMG_1.CR2", "x");
        f.base.Write("IMG_1.JPG", "x");
        f.base.Write("IMG_0.JPG", "x");
        f.browser.OpenImageFile(f.base.FilePath("IMG_1.CR2"));
        const ImageList& list = f.context.State.Images;
        QCOMPARE(list.ImageNames, (QStringList { "IMG_0.JPG", "IMG_1.JPG" }));
        QCOMPARE(list.CurrentIndex, 2);
    }
};

QTEST_GUILESS_MAIN(ShotGroupingTest)
#include "tst_shot_grouping.moc"
