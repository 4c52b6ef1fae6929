#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vorn {

// The desktop's shared thumbnail cache, as the freedesktop.org Thumbnail Managing
// Standard lays it out: $XDG_CACHE_HOME/thumbnails/ (else ~/.cache/thumbnails/), with
// `normal` thumbnails of at most 128 x 128 pixels and `large` ones of at most 256 x 256,
// each named by the MD5 of its original's file:// URI and carrying that URI and the
// original's modification time (and size) in PNG text chunks, and `fail/<program>-<version>/`
// naming the files a program could not make one of. File managers and other viewers
// read and write the same folders, so whatever is found there is checked before it is
// believed: a thumbnail that is a link, not a regular file of the user's, too large,
// not a PNG, of an odd size or with keys that do not match the original is made again.
//
// Every method may run on any thread; nothing is kept between calls.

enum class ThumbnailSize { Normal, Large };

// The longest side of a thumbnail of that size: 128 or 256 pixels.
int ThumbnailPixels(ThumbnailSize size);
// The size to read for a thumbnail shown `devicePixels` across: normal up to 128,
// large beyond.
ThumbnailSize ThumbnailSizeFor(int devicePixels);

// The file:// URI of an absolute path, made of its exact bytes (names that are not
// UTF-8 included): every byte but ASCII letters, digits, '/' and !$&'()*+,-.:=@_~
// written as %XX, as GLib writes file URIs, so that other programs find the same
// thumbnail under the same name.
QByteArray FileUri(const QString& absolutePath);

// What a thumbnail is checked against: its original as it is now.
struct ThumbnailOriginal {
    QString Path;
    QByteArray Uri;
    qint64 MTime = 0; // in whole seconds, as stat gives it
    qint64 Size = 0; // in bytes
};

// The original at `path` (an absolute path, a regular file, links followed as the
// user's other programs follow them), or nothing when there is none.
std::optional<ThumbnailOriginal> ThumbnailOriginalOf(const QString& path);

// A thumbnail file's bytes, checked as the cache's files are: a PNG of at most
// `maxSide` pixels each way (neither side empty), whose Thumb::URI names the original
// and whose Thumb::MTime (and Thumb::Size, when it has one) are the original's now.
// Nothing for anything else.
std::optional<QImage> ParseThumbnail(
    QByteArrayView png, const ThumbnailOriginal& original, int maxSide);

class ThumbnailCache {
public:
    // `root` is the thumbnails folder; `creator` names the program and its version
    // ("vorn-1.11.0"), the folder under fail/ of the files it could not make one of.
    ThumbnailCache(QString root, QString creator);

    // $XDG_CACHE_HOME/thumbnails when that is set to an absolute path, else
    // $HOME/.cache/thumbnails; empty when neither is known.
    static QString DefaultRoot();

    const QString& Root() const { return root_; }

    // Where the thumbnail of `original` of `size` is, and where its failure is noted.
    QString PathFor(const ThumbnailOriginal& original, ThumbnailSize size) const;
    QString FailurePathFor(const ThumbnailOriginal& original) const;

    // Whether `path` lies within the cache: a thumbnail is never made of a thumbnail.
    bool Holds(const QString& path) const;

    // The thumbnail of `original`, when the cache has a good one.
    std::optional<QImage> Load(const ThumbnailOriginal& original, ThumbnailSize size) const;
    // Whether this program noted that it could not make one of `original` as it is now.
    bool FailedBefore(const ThumbnailOriginal& original) const;

    // Writes a thumbnail (at most the size's pixels each way; of a picture stored at
    // `stored`) under a temporary name in its folder, mode 0600, and renames it into
    // place; the folders are made 0700 where missing. False when it could not be written.
    // Every read and write uses the cache's folders only while they are the user's, and
    // makes a folder others could write to 0700 first; a folder of another user's
    // means no thumbnail is read from it or written to it.
    bool Store(const ThumbnailOriginal& original, ThumbnailSize size, const QImage& thumbnail,
        QSize stored) const;
    // Notes that no thumbnail could be made of `original`: an empty PNG with its keys.
    bool StoreFailure(const ThumbnailOriginal& original) const;

    // Files larger than this are not thumbnails of ours or anyone's, and are not read.
    static constexpr qint64 kLargestFile = qint64(1) << 20;

private:
    bool Write(const QString& folder, const QByteArray& name, const QByteArray& png) const;
    std::optional<QByteArray> ReadFile(const QString& folder, const QByteArray& name) const;
    static QByteArray FileName(const ThumbnailOriginal& original);

    QString root_;
    QString creator_;
};

} // namespace vorn
