#include "ThumbnailCache.h"

#include "FileNames.h"
#include "PosixFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace vorn {

namespace {

const char kUriKey[] = "Thumb::URI";
const char kMTimeKey[] = "Thumb::MTime";
const char kSizeKey[] = "Thumb::Size";

bool KeptInUri(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("/!$&'()*+,-.:=@_~").contains(char(c));
}

// A decimal number as the keys hold them: digits only, an optional leading minus.
std::optional<qint64> WholeNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    for (const QChar c : text) {
        if (!(c.isDigit() || c == u'-') || c.unicode() > 127)
            return std::nullopt;
    }
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Whether the cache folder open at `fd` is the user's, made private where others could
// write to it. The standard keeps the cache's folders at 0700; one left open (by an
// older program, a copied home, a umask of 0) would let another user put thumbnails
// there or take ours away, and one that is not the user's at all is another user's to
// fill, so it is not used.
bool KeptToUser(int fd)
{
    struct stat facts { };
    if (::fstat(fd, &facts) != 0 || facts.st_uid != ::geteuid())
        return false;
    // By the descriptor, so that the folder changed is the one just opened.
    return (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0 || ::fchmod(fd, 0700) == 0;
}

// The folder `parts` below `root`, made 0700 where missing when `create` is set. No
// link is followed below the root: the descriptor of each folder opens the next, and
// each must be the user's (KeptToUser).
int OpenFolder(const QString& root, const QStringList& parts, bool create)
{
    const QByteArray rootBytes = EncodeFileName(root);
    if (create) {
        // The cache home and the thumbnails folder themselves, as the base directory
        // specification makes them.
        for (qsizetype slash = rootBytes.indexOf('/', 1); slash > 0;
             slash = rootBytes.indexOf('/', slash + 1))
            ::mkdir(rootBytes.left(slash).constData(), 0700);
        ::mkdir(rootBytes.constData(), 0700);
    }
    int fd = ::open(rootBytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    for (const QString& part : parts) {
        if (fd < 0 || !KeptToUser(fd)) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        const QByteArray name = EncodeFileName(part);
        if (create)
            ::mkdirat(fd, name.constData(), 0700);
        const int next
            = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd >= 0 && !KeptToUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString SizeFolder(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

void AppendBigEndian(QByteArray& to, quint32 value)
{
    for (const int shift : { 24, 16, 8, 0 })
        to += char((value >> shift) & 0xFF);
}

// A tEXt chunk: Latin-1 key and value, uncompressed, which every reader of the cache
// reads (Qt would write long values as zTXt).
QByteArray TextChunk(const QByteArray& key, const QByteArray& value)
{
    const QByteArray body = "tEXt" + key + '\0' + value;
    QByteArray chunk;
    AppendBigEndian(chunk, quint32(body.size() - 4));
    chunk += body;
    AppendBigEndian(chunk,
        quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return chunk;
}

std::optional<QByteArray> EncodePng(QImage image, const ThumbnailOriginal& original, QSize stored)
{
    // Eight bits a channel with alpha, not interlaced, as the standard asks.
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    std::vector<std::pair<QByteArray, QByteArray>> keys {
        { kUriKey, original.Uri },
        { kMTimeKey, QByteArray::number(original.MTime) },
        { kSizeKey, QByteArray::number(original.Size) },
    };
    if (stored.isValid() && !stored.isEmpty()) {
        keys.emplace_back("Thumb::Image::Width", QByteArray::number(stored.width()));
        keys.emplace_back("Thumb::Image::Height", QByteArray::number(stored.height()));
    }
    keys.emplace_back("Software", "Vorn");
    // The text goes right after the header chunk, the first after the signature.
    constexpr qsizetype kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (bytes.size() < kAfterHeader || bytes.mid(12, 4) != "IHDR")
        return std::nullopt;
    QByteArray text;
    for (const auto& [key, value] : keys)
        text += TextChunk(key, value);
    bytes.insert(kAfterHeader, text);
    return bytes;
}

} // namespace

int ThumbnailPixels(ThumbnailSize size)
{
    return size == ThumbnailSize::Large ? 256 : 128;
}

ThumbnailSize ThumbnailSizeFor(int devicePixels)
{
    return devicePixels <= 128 ? ThumbnailSize::Normal : ThumbnailSize::Large;
}

QByteArray FileUri(const QString& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    const QByteArray bytes = EncodeFileName(absolutePath);
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (KeptInUri(c)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::optional<ThumbnailOriginal> ThumbnailOriginalOf(const QString& path)
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    struct stat facts { };
    if (::stat(EncodeFileName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return ThumbnailOriginal { path, FileUri(path), qint64(facts.st_mtim.tv_sec),
        qint64(facts.st_size) };
}

std::optional<QImage> ParseThumbnail(
    QByteArrayView png, const ThumbnailOriginal& original, int maxSide)
{
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 8 || png.size() > ThumbnailCache::kLargestFile
        || !png.startsWith(QByteArrayView(kSignature, 8)))
        return std::nullopt;
    QByteArray bytes = QByteArray::fromRawData(png.data(), png.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // The size from the header, before a single row is inflated.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return std::nullopt;
    if (image.text(QString::fromLatin1(kUriKey)).toLatin1() != original.Uri
        || image.text(QString::fromLatin1(kUriKey)).isEmpty())
        return std::nullopt;
    if (WholeNumber(image.text(QString::fromLatin1(kMTimeKey))) != original.MTime)
        return std::nullopt;
    const QString storedSize = image.text(QString::fromLatin1(kSizeKey));
    if (!storedSize.isEmpty() && WholeNumber(storedSize) != original.Size)
        return std::nullopt;
    return image;
}

ThumbnailCache::ThumbnailCache(QString root, QString creator)
    : root_(std::move(root))
    , creator_(std::move(creator))
{
}

QString ThumbnailCache::DefaultRoot()
{
    const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cacheHome.startsWith(u'/'))
        return QDir::cleanPath(cacheHome) + QStringLiteral("/thumbnails");
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(u'/'))
        return QDir::cleanPath(home) + QStringLiteral("/.cache/thumbnails");
    return {};
}

QByteArray ThumbnailCache::FileName(const ThumbnailOriginal& original)
{
    return QCryptographicHash::hash(original.Uri, QCryptographicHash::Md5).toHex() + ".png";
}

QString ThumbnailCache::PathFor(const ThumbnailOriginal& original, ThumbnailSize size) const
{
    return root_ + u'/' + SizeFolder(size) + u'/' + QString::fromLatin1(FileName(original));
}

QString ThumbnailCache::FailurePathFor(const ThumbnailOriginal& original) const
{
    return root_ + QStringLiteral("/fail/") + creator_ + u'/'
        + QString::fromLatin1(FileName(original));
}

bool ThumbnailCache::Holds(const QString& path) const
{
    return !root_.isEmpty() && path.startsWith(root_ + u'/');
}

std::optional<QByteArray> ThumbnailCache::ReadFile(
    const QString& folder, const QByteArray& name) const
{
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    const Descriptor dir(OpenFolder(root_, parts, false));
    if (dir.fd < 0)
        return std::nullopt;
    const Descriptor file(::openat(
        dir.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat facts { };
    if (file.fd < 0 || ::fstat(file.fd, &facts) != 0 || !S_ISREG(facts.st_mode)
        || facts.st_uid != ::geteuid() || facts.st_size > kLargestFile)
        return std::nullopt;
    // One byte more than the cap, so that a file that grew since is caught.
    QByteArray bytes(kLargestFile + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        const ssize_t got
            = ::read(file.fd, bytes.data() + total, std::size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        total += got;
        if (total > kLargestFile)
            return std::nullopt;
    }
    bytes.truncate(total);
    return bytes;
}

std::optional<QImage> ThumbnailCache::Load(
    const ThumbnailOriginal& original, ThumbnailSize size) const
{
    if (root_.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = ReadFile(SizeFolder(size), FileName(original));
    if (!bytes)
        return std::nullopt;
    return ParseThumbnail(*bytes, original, ThumbnailPixels(size));
}

bool ThumbnailCache::FailedBefore(const ThumbnailOriginal& original) const
{
    if (root_.isEmpty())
        return false;
    const std::optional<QByteArray> bytes
        = ReadFile(QStringLiteral("fail/") + creator_, FileName(original));
    return bytes && ParseThumbnail(*bytes, original, 1).has_value();
}

bool ThumbnailCache::Write(
    const QString& folder, const QByteArray& name, const QByteArray& png) const
{
    if (root_.isEmpty())
        return false;
    const Descriptor dir(OpenFolder(root_, folder.split(u'/', Qt::SkipEmptyParts), true));
    if (dir.fd < 0)
        return false;
    // A name of its own in the same folder, so that another program never reads half
    // a thumbnail, and two writing at once each put a whole one in place.
    QByteArray temporary;
    Descriptor file(-1);
    for (int attempt = 0; attempt < 8 && file.fd < 0; ++attempt) {
        temporary
            = name + ".vorn-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        file.fd = ::openat(dir.fd, temporary.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST)
            return false;
    }
    if (file.fd < 0)
        return false;
    const bool written = ::fchmod(file.fd, 0600) == 0
        && WriteAll(file.fd, png.constData(), std::size_t(png.size()));
    const bool closed = ::close(file.Release()) == 0;
    if (!written || !closed
        || ::renameat(dir.fd, temporary.constData(), dir.fd, name.constData()) != 0) {
        ::unlinkat(dir.fd, temporary.constData(), 0);
        return false;
    }
    return true;
}

bool ThumbnailCache::Store(const ThumbnailOriginal& original, ThumbnailSize size,
    const QImage& thumbnail, QSize stored) const
{
    const int side = ThumbnailPixels(size);
    if (thumbnail.isNull() || thumbnail.width() > side || thumbnail.height() > side)
        return false;
    const std::optional<QByteArray> png = EncodePng(thumbnail, original, stored);
    return png && Write(SizeFolder(size), FileName(original), *png);
}

bool ThumbnailCache::StoreFailure(const ThumbnailOriginal& original) const
{
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    const std::optional<QByteArray> png = EncodePng(empty, original, {});
    return png && Write(QStringLiteral("fail/") + creator_, FileName(original), *png);
}

} // namespace vorn
