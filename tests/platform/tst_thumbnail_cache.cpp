#include "platform/FileNames.h"
#include "platform/ThumbnailCache.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QImage Filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

int ModeOf(const QString& path)
{
    struct stat facts { };
    return ::lstat(EncodeFileName(path).constData(), &facts) == 0 ? int(facts.st_mode & 07777) : -1;
}

// The text chunks of a PNG file, by type and key, in the order they stand.
QStringList TextChunks(const QByteArray& png)
{
    QStringList found;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16
            | quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray body = png.mid(at + 8, qsizetype(length));
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            found << QString::fromLatin1(type + ' ' + body.left(body.indexOf('\0')));
        at += 12 + qsizetype(length);
    }
    return found;
}

// A PNG with the given keys, as another program might have left it in the cache.
QByteArray PngWithKeys(const QImage& picture, const QList<std::pair<QString, QString>>& keys)
{
    QImage image = picture;
    for (const auto& [key, value] : keys)
        image.setText(key, value);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The shared thumbnail cache as the freedesktop.org standard lays it out: names other
// programs find, files only the user reads, and nothing found there believed unchecked.
class ThumbnailCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A file's URI is its exact bytes, escaped as GLib escapes them, so that the MD5
    // name is the one file managers use.
    void uriIsTheFileBytesEscapedAsGLibDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("uri");
        QTest::newRow("camera name")
            << QByteArray("/p/IMG_0001.JPG") << QByteArray("file:///p/IMG_0001.JPG");
        QTest::newRow("space, accent, reserved")
            << QByteArray("/p/a b/\xc3\xa9#?%;[]{}.jpg")
            << QByteArray("file:///p/a%20b/%C3%A9%23%3F%25%3B%5B%5D%7B%7D.jpg");
        QTest::newRow("not UTF-8")
            << QByteArray("/p/a\xe3.jpg") << QByteArray("file:///p/a%E3.jpg");
        QTest::newRow("kept as they are") << QByteArray("/p/!$&'()*+,-.:=@_~.jpg")
                                          << QByteArray("file:///p/!$&'()*+,-.:=@_~.jpg");
    }
    void uriIsTheFileBytesEscapedAsGLibDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, uri);
        QCOMPARE(FileUri(DecodeFileName(bytes)), uri);
    }

    void sizeFollowsTheShownPixels()
    {
        QCOMPARE(ThumbnailSizeFor(96), ThumbnailSize::Normal);
        QCOMPARE(ThumbnailSizeFor(128), ThumbnailSize::Normal);
        QCOMPARE(ThumbnailSizeFor(144), ThumbnailSize::Large);
        QCOMPARE(ThumbnailPixels(ThumbnailSize::Large), 256);
    }

    // A stored thumbnail lies under the MD5 of its URI, mode 0600 in folders of 0700,
    // carries its keys in tEXt chunks, reads back, and no temporary name stays behind.
    void aStoredThumbnailReadsBackUnderItsStandardName()
    {
        Sandbox base;
        base.MakeFolder("pics");
        base.Write("pics/a b.jpg", "picture bytes");
        const ThumbnailCache cache(base.FilePath("cache/thumbnails"), QStringLiteral("vorn-1.0"));
        const auto original = ThumbnailOriginalOf(base.FilePath("pics/a b.jpg"));
        QVERIFY(original);
        QVERIFY(cache.Store(*original, ThumbnailSize::Normal, Filled(128, 85, qRgb(200, 10, 10)),
            QSize(6000, 4000)));
        const QString md5 = QString::fromLatin1(
            QCryptographicHash::hash(original->Uri, QCryptographicHash::Md5).toHex());
        const QString path = base.FilePath("cache/thumbnails/normal/") + md5 + ".png";
        QCOMPARE(cache.PathFor(*original, ThumbnailSize::Normal), path);
        QCOMPARE(base.Entries("cache/thumbnails/normal"), QStringList { md5 + ".png" });
        QCOMPARE(ModeOf(path), 0600);
        for (const char* folder : { "cache", "cache/thumbnails", "cache/thumbnails/normal" })
            QCOMPARE(ModeOf(base.FilePath(folder)), 0700);
        const QStringList chunks = TextChunks(base.Read("cache/thumbnails/normal/" + md5 + ".png"));
        for (const char* key : { "tEXt Thumb::URI", "tEXt Thumb::MTime", "tEXt Thumb::Size",
                 "tEXt Thumb::Image::Width", "tEXt Thumb::Image::Height" })
            QVERIFY2(chunks.contains(QLatin1String(key)), qPrintable(chunks.join(u',')));
        const std::optional<QImage> back = cache.Load(*original, ThumbnailSize::Normal);
        QVERIFY(back);
        QCOMPARE(back->size(), QSize(128, 85));
        QCOMPARE(back->text("Thumb::Image::Width"), QStringLiteral("6000"));
        QCOMPARE(qRed(back->pixel(5, 5)), 200);
        QVERIFY(!cache.Load(*original, ThumbnailSize::Large));
    }

    // A thumbnail of the file as it was is made again: another modification time or
    // size, another file's URI, or keys missing or malformed.
    void aThumbnailThatDoesNotMatchItsOriginalIsNotUsed_data()
    {
        QTest::addColumn<QString>("uri"); // "*" stands for the original's own
        QTest::addColumn<QString>("mtime"); // "*": the original's; "+1": a second later
        QTest::addColumn<QString>("size"); // "*": the original's; empty: no key
        QTest::addColumn<bool>("used");
        QTest::newRow("matching") << "*"
                                  << "*"
                                  << "*" << true;
        QTest::newRow("without a size") << "*"
                                        << "*"
                                        << "" << true;
        QTest::newRow("modified since") << "*"
                                        << "+1"
                                        << "*" << false;
        QTest::newRow("other size") << "*"
                                    << "*"
                                    << "1" << false;
        QTest::newRow("other file") << "file:///elsewhere.jpg"
                                    << "*"
                                    << "*" << false;
        QTest::newRow("no time") << "*"
                                 << ""
                                 << "*" << false;
        QTest::newRow("time not a number") << "*"
                                           << "12x"
                                           << "*" << false;
        QTest::newRow("no URI") << ""
                                << "*"
                                << "*" << false;
    }
    void aThumbnailThatDoesNotMatchItsOriginalIsNotUsed()
    {
        QFETCH(QString, uri);
        QFETCH(QString, mtime);
        QFETCH(QString, size);
        QFETCH(bool, used);
        Sandbox base;
        base.Write("a.jpg", "picture bytes");
        const auto original = ThumbnailOriginalOf(base.FilePath("a.jpg"));
        QVERIFY(original);
        QList<std::pair<QString, QString>> keys;
        if (!uri.isEmpty())
            keys.append({ "Thumb::URI", uri == u"*" ? QString::fromLatin1(original->Uri) : uri });
        if (!mtime.isEmpty())
            keys.append({ "Thumb::MTime",
                mtime == u"*"        ? QString::number(original->MTime)
                    : mtime == u"+1" ? QString::number(original->MTime + 1)
                                     : mtime });
        if (!size.isEmpty())
            keys.append({ "Thumb::Size", size == u"*" ? QString::number(original->Size) : size });
        const QByteArray png = PngWithKeys(Filled(100, 80, qRgb(1, 2, 3)), keys);
        QCOMPARE(ParseThumbnail(png, *original, 128).has_value(), used);
    }

    // Whatever sits in the cache's place is read with care: a link is not followed, a
    // thumbnail larger than its size, a file too large to be one or one that is no PNG
    // is not decoded, and each is simply made again.
    void whatIsNotAGoodThumbnailFileIsNotRead()
    {
        Sandbox base;
        base.Write("a.jpg", "picture bytes");
        const ThumbnailCache cache(base.FilePath("thumbnails"), QStringLiteral("vorn-1.0"));
        const auto original = ThumbnailOriginalOf(base.FilePath("a.jpg"));
        QVERIFY(original);
        const QList<std::pair<QString, QString>> keys { { "Thumb::URI",
                                                            QString::fromLatin1(original->Uri) },
            { "Thumb::MTime", QString::number(original->MTime) } };
        const QString name = QFileInfo(cache.PathFor(*original, ThumbnailSize::Normal)).fileName();
        base.MakeFolder("thumbnails/normal");
        const QString at = "thumbnails/normal/" + name;

        base.Write("elsewhere.png", PngWithKeys(Filled(100, 80, qRgb(1, 2, 3)), keys));
        QVERIFY(QFile::link(base.FilePath("elsewhere.png"), base.FilePath(at)));
        QVERIFY(!cache.Load(*original, ThumbnailSize::Normal));
        QFile::remove(base.FilePath(at));

        base.Write(at, PngWithKeys(Filled(129, 80, qRgb(1, 2, 3)), keys));
        QVERIFY(!cache.Load(*original, ThumbnailSize::Normal));
        base.Write(
            at, PngWithKeys(Filled(129, 80, qRgb(1, 2, 3)), keys) + QByteArray(2 << 20, '\0'));
        QVERIFY(!cache.Load(*original, ThumbnailSize::Normal));
        base.Write(at, "GIF89a not a PNG at all");
        QVERIFY(!cache.Load(*original, ThumbnailSize::Normal));
        base.Write(at, PngWithKeys(Filled(100, 80, qRgb(1, 2, 3)), keys).left(80));
        QVERIFY(!cache.Load(*original, ThumbnailSize::Normal));

        base.Write(at, PngWithKeys(Filled(100, 80, qRgb(1, 2, 3)), keys));
        QVERIFY(cache.Load(*original, ThumbnailSize::Normal));
        // A good one that another program wrote is taken, and ours replaces a bad one.
        base.Write(at, "broken");
        QVERIFY(cache.Store(*original, ThumbnailSize::Normal, Filled(10, 10, qRgb(9, 9, 9)), {}));
        QVERIFY(cache.Load(*original, ThumbnailSize::Normal));
    }

    // The cache's folders are the user's alone: one that others could write to (left
    // so by another program, or made under a umask of 0) is set to 0700 before anything
    // is read or written in it, by whichever use comes first; one that belongs to
    // another user is neither read nor written, and left as it is.
    void aCacheFolderOthersCouldWriteIsMadeTheUsersAlone_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("foreign"); // given to nobody
        QTest::addColumn<bool>("reading"); // first used by a read, else by a write
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("thumbnails open to all") << "thumbnails" << 0777 << false << false << 0700;
        QTest::newRow("normal open to all, read")
            << "thumbnails/normal" << 0777 << false << true << 0700;
        QTest::newRow("normal group-writable")
            << "thumbnails/normal" << 0770 << false << false << 0700;
        QTest::newRow("fail open to all") << "thumbnails/fail" << 0777 << false << false << 0700;
        QTest::newRow("the program's failures open, read")
            << "thumbnails/fail/vorn-1.0" << 0733 << false << true << 0700;
        QTest::newRow("readable by all, kept")
            << "thumbnails/normal" << 0755 << false << false << 0755;
        QTest::newRow("thumbnails of another user")
            << "thumbnails" << 0777 << true << false << 0777;
        QTest::newRow("normal of another user, read")
            << "thumbnails/normal" << 0755 << true << true << 0755;
        QTest::newRow("failures of another user")
            << "thumbnails/fail/vorn-1.0" << 0700 << true << false << 0700;
    }
    void aCacheFolderOthersCouldWriteIsMadeTheUsersAlone()
    {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(bool, foreign);
        QFETCH(bool, reading);
        QFETCH(int, modeAfter);
        const passwd* nobody = ::getpwnam("nobody");
        if (foreign && (::geteuid() != 0 || nobody == nullptr))
            QSKIP("only root can give a folder to another user");
        Sandbox base;
        base.Write("a.jpg", "picture bytes");
        const ThumbnailCache cache(base.FilePath("thumbnails"), QStringLiteral("vorn-1.0"));
        const auto original = ThumbnailOriginalOf(base.FilePath("a.jpg"));
        QVERIFY(original);
        const QImage thumbnail = Filled(100, 80, qRgb(1, 2, 3));
        QVERIFY(cache.Store(*original, ThumbnailSize::Normal, thumbnail, {}));
        QVERIFY(cache.StoreFailure(*original));
        const QByteArray at = QFile::encodeName(base.FilePath(folder));
        QCOMPARE(::chmod(at.constData(), mode_t(mode)), 0);
        if (foreign)
            QCOMPARE(::chown(at.constData(), nobody->pw_uid, uid_t(-1)), 0);

        // The folders a thumbnail and a failure pass through.
        const bool onThumbnailsWay = !folder.startsWith(u"thumbnails/fail");
        const bool onFailuresWay = !folder.startsWith(u"thumbnails/normal");
        const bool usable = !foreign;
        if (reading) {
            if (onThumbnailsWay)
                QCOMPARE(cache.Load(*original, ThumbnailSize::Normal).has_value(), usable);
            else
                QCOMPARE(cache.FailedBefore(*original), usable);
            QCOMPARE(ModeOf(base.FilePath(folder)), modeAfter);
        }
        QCOMPARE(cache.Store(*original, ThumbnailSize::Normal, thumbnail, {}),
            usable || !onThumbnailsWay);
        QCOMPARE(cache.StoreFailure(*original), usable || !onFailuresWay);
        QCOMPARE(ModeOf(base.FilePath(folder)), modeAfter);
        if (!foreign) {
            QVERIFY(cache.Load(*original, ThumbnailSize::Normal));
            QVERIFY(cache.FailedBefore(*original));
        }
    }

    // A file no thumbnail could be made of is noted under fail/<program>-<version>/ for
    // as long as it stays as it is; a thumbnail is never made of the cache's own files.
    void aFailureIsNotedForTheProgramAndTheFileAsItIs()
    {
        Sandbox base;
        base.Write("broken.jpg", "not a picture");
        const ThumbnailCache cache(base.FilePath("thumbnails"), QStringLiteral("vorn-1.0"));
        auto original = ThumbnailOriginalOf(base.FilePath("broken.jpg"));
        QVERIFY(original);
        QVERIFY(!cache.FailedBefore(*original));
        QVERIFY(cache.StoreFailure(*original));
        QVERIFY(cache.FailedBefore(*original));
        QVERIFY(
            cache.FailurePathFor(*original).startsWith(base.FilePath("thumbnails/fail/vorn-1.0/")));
        QCOMPARE(ModeOf(cache.FailurePathFor(*original)), 0600);
        QVERIFY(!ThumbnailCache(base.FilePath("thumbnails"), QStringLiteral("vorn-2.0"))
                     .FailedBefore(*original));
        QVERIFY(Age(base.FilePath("broken.jpg"), 60));
        original = ThumbnailOriginalOf(base.FilePath("broken.jpg"));
        QVERIFY(!cache.FailedBefore(*original));
        QVERIFY(cache.Holds(cache.PathFor(*original, ThumbnailSize::Normal)));
        QVERIFY(!cache.Holds(base.FilePath("broken.jpg")));
        QVERIFY(!ThumbnailOriginalOf(QStringLiteral("relative.jpg")));
    }

    void theCacheIsFoundAsTheBaseDirectoriesSay()
    {
        const QByteArray before = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", "/tmp/somewhere/");
        QCOMPARE(ThumbnailCache::DefaultRoot(), QStringLiteral("/tmp/somewhere/thumbnails"));
        qputenv("XDG_CACHE_HOME", "relative");
        QCOMPARE(
            ThumbnailCache::DefaultRoot(), qEnvironmentVariable("HOME") + "/.cache/thumbnails");
        qputenv("XDG_CACHE_HOME", before);
    }
};

QTEST_GUILESS_MAIN(ThumbnailCacheTest)
#include "tst_thumbnail_cache.moc"
