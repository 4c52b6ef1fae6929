#pragma once

#include "decode/BackBuffer.h"
#include "decode/DecodeOutcome.h"
#include "decode/DecoderPool.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorn {

// Hands the window decoded pictures, never making it wait for one. While the user looks
// at one picture, the ones the browser expects next are decoded by the decoder helpers
// into a small cache, so a step only has to resample and paint; the picture the user
// waits for is decoded before anything else, at the window's own priority. Every
// method is called on the window's thread except Forget, which any thread may call.
//
// The cache holds at most kCachedPictures pictures and kCacheBytes of pixels. One file
// is never decoded twice at once, a decode nobody wants any more is called off, and a
// file that could not be decoded is not tried again in this run (unless it changes).
class PicturePipeline final : public QObject {
    Q_OBJECT

public:
    static constexpr int kCachedPictures = 4;
    static constexpr std::size_t kCacheBytes = std::size_t(400) << 20; // four 24 MP photos

    explicit PicturePipeline(std::size_t cacheBytes = kCacheBytes);
    ~PicturePipeline() override;

    PicturePipeline(const PicturePipeline&) = delete;
    PicturePipeline& operator=(const PicturePipeline&) = delete;

    // Starts the decoder helpers: `settings` names the program and the plug-ins they
    // load. Until then (and when they cannot start) every picture fails.
    void StartDecoders(DecoderPool::Settings settings);
    DecoderPool* Decoders() { return pool_.get(); }

    // The size pictures are shown at, in the view's pixels: they are decoded for it
    // (a camera JPEG at an eighth, a quarter or half its size, other pictures reduced as
    // they arrive). Empty: at their full size, as actual size shows them.
    void SetView(QSize view);

    // The pictures to have ready next, most wanted first, and the one whose full size
    // is wanted besides (the picture on show, so that actual size is at hand). Anything
    // not named is no longer wanted: a decode not yet started never starts, one under
    // way is called off, and a decoded picture gives its memory back.
    void Want(const QStringList& paths, const QString& fullSizeOf = {});

    // The picture at `path`, into `into`, when it is decoded (or known to fail); nothing
    // otherwise, and when `start` is set the picture is decoded before anything else
    // and PictureDecoded(path) follows once it is. `intoKey` names the picture `into`
    // holds (nothing when it holds none), which the cache keeps where it can, so stepping
    // back needs no decode; it comes back naming the picture handed over. `failure`
    // receives why a picture failed. `fullSize` asks for the picture at its own size
    // whatever the view; `intoCover` (when given) is the view `into` was decoded for,
    // empty for full size, in and out.
    std::optional<DecodeOutcome> TakeIfReady(const QString& path, BackBuffer& into,
        std::optional<PictureKey>& intoKey, bool start = true, DecodeFailure* failure = nullptr,
        bool fullSize = false, QSize* intoCover = nullptr);

    // Takes the picture `picture` holds (decoded from `key`) into the cache, where a
    // step back finds it.
    void Keep(BackBuffer& picture, const std::optional<PictureKey>& key, QSize cover = {});

    // Forgets the file at `path`: the program is about to move, delete or overwrite
    // it, or just did. Any thread.
    void Forget(const QString& path);

    // Whether pictures are turned upright as their Exif data says. A change forgets
    // every picture decoded the other way.
    void SetUpright(bool upright);

    // Lets the window's events run until no decode is queued or under way, for at most
    // `timeoutMs` (tests and benchmarks). False when time ran out.
    bool WaitUntilIdle(int timeoutMs = 30000);

    // Pictures decoded and waiting to be shown, and the memory the cache holds.
    int ReadyCount() const;
    std::size_t HeldBytes() const;

    // What the decoders did since the start, for tests and benchmarks.
    struct Counts {
        int Started = 0; // decodes handed to a helper
        int Abandoned = 0; // of those, called off
    };
    Counts WorkerCounts() const;

    // Why the picture at `path` cannot be shown, when this run already knows.
    std::optional<DecodeFailure> KnownFailure(const QString& path) const;

Q_SIGNALS:
    void PictureDecoded(const QString& path);

private:
    struct Entry;

    Entry* Find(const QString& path, bool fullSize = false);
    bool Serves(const Entry& entry) const;
    Entry& Add(const PictureKey& key, bool fullSize);
    void Drop(Entry& entry);
    void Queue(Entry& entry, bool urgent, int priority);
    DecodeOutcome HandOver(
        Entry& entry, BackBuffer& into, std::optional<PictureKey>& intoKey, QSize* intoCover);
    void KeepWithinBytes();
    void OnFinished(DecoderPool::JobId id, DecodeResult& result);
    void ApplyForgotten();
    bool Remembered(const PictureKey& key, DecodeFailure* failure = nullptr) const;

    bool upright_ = true;
    QSize view_; // what pictures are decoded for; empty: full size
    std::unique_ptr<DecoderPool> pool_;
    std::vector<std::unique_ptr<Entry>> entries_;
    QStringList wanted_; // as the last Want named them
    const std::size_t cacheBytes_;
    Counts counts_;
    // Files that could not be decoded in this run, and why; decoding ahead that took
    // too long is only not tried ahead again.
    std::vector<std::pair<PictureKey, DecodeFailure>> undecodable_;
    std::vector<PictureKey> slowAhead_;

    std::mutex forgottenMutex_;
    QStringList forgotten_; // by other threads, applied on the window's
};

} // namespace vorn
