#pragma once

#include "decode/BackBuffer.h"
#include "decode/DecodeOutcome.h"
#include "decode/PictureDecoder.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorn {

class ImagePlugins;

// A file as it was when it was decoded: a file changed on disk since then is
// another picture and is decoded afresh.
struct PictureKey {
    QString Path;
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    std::uint64_t Inode = 0;

    bool operator==(const PictureKey&) const = default;
};

// The key of the regular file at `path` now, or nothing when there is none.
std::optional<PictureKey> KeyOfFile(const QString& path);

// Hands the window decoded pictures. While the user looks at one picture, the ones
// the browser expects next are decoded on worker threads into a small cache, so a
// step only has to resample and paint. Every method is called on the window's thread
// except Forget, which any thread may call.
//
// The cache holds at most kCachedPictures pictures and kCacheBytes of pixels; a
// picture that does not fit is simply decoded when it is shown. One file is never
// decoded twice at once, and a decode nobody wants any more stops within a few rows.
class PicturePipeline final : public QObject {
    Q_OBJECT

public:
    static constexpr int kCachedPictures = 4;
    static constexpr std::size_t kCacheBytes = std::size_t(400) << 20; // four 24 MP photos

    explicit PicturePipeline(const ImagePlugins& plugins, std::size_t cacheBytes = kCacheBytes);
    ~PicturePipeline() override;

    PicturePipeline(const PicturePipeline&) = delete;
    PicturePipeline& operator=(const PicturePipeline&) = delete;

    // The pictures to have ready next, most wanted first. Anything not named is no
    // longer wanted: a decode not yet started never starts, one under way stops, and
    // a decoded picture gives its memory back for reuse.
    void Want(const QStringList& paths);

    // The picture at `path`, into `into`: decoded ahead, or waited for when its decode
    // is under way, or decoded here and now. `intoKey` names the picture `into` holds
    // (nothing when it holds none), which the cache keeps where it can, so stepping
    // back needs no decode; it comes back naming the picture handed over.
    DecodeOutcome TakeNow(
        const QString& path, BackBuffer& into, std::optional<PictureKey>& intoKey);

    // Like TakeNow, but never waits: when the picture is not decoded yet this returns
    // nothing and, when `start` is set, the picture is decoded before anything else
    // and PictureDecoded(path) follows once it is.
    std::optional<DecodeOutcome> TakeIfReady(const QString& path, BackBuffer& into,
        std::optional<PictureKey>& intoKey, bool start = true);

    // Takes the picture `picture` holds (decoded from `key`) into the cache, where a
    // step back finds it; `picture` keeps memory of the cache's for reuse.
    void Keep(BackBuffer& picture, const std::optional<PictureKey>& key);

    // Forgets the file at `path`: the program is about to move, delete or overwrite
    // it, or just did. Any thread.
    void Forget(const QString& path);

    // Whether pictures are turned upright as their Exif data says. A change forgets
    // every picture decoded the other way.
    void SetUpright(bool upright);

    // Waits until no decode is queued or under way.
    void WaitUntilIdle();

    // Pictures decoded and waiting to be shown, and the memory the cache holds.
    int ReadyCount() const;
    std::size_t HeldBytes() const;

    // What the workers did since the start, for tests and benchmarks.
    struct Counts {
        int Started = 0; // decodes begun on a worker
        int Abandoned = 0; // of those, called off or dropped
    };
    Counts WorkerCounts() const;

Q_SIGNALS:
    void PictureDecoded(const QString& path);

private:
    struct Entry;
    class Job;

    Entry* FindLocked(const QString& path);
    Entry* FreeEntryLocked();
    void DropLocked(Entry& entry);
    void QueueLocked(Entry& entry, const PictureKey& key, QThreadPool& pool, int priority);
    DecodeOutcome HandOverLocked(
        Entry& entry, BackBuffer& into, std::optional<PictureKey>& intoKey);
    void KeepWithinBytesLocked();
    bool AllowGrowth(Entry& entry, std::size_t bytes);
    void Run(Entry& entry, std::uint64_t generation);
    std::unique_ptr<PictureDecoder> BorrowDecoder();
    void ReturnDecoder(std::unique_ptr<PictureDecoder> decoder);

    const ImagePlugins& plugins_;
    std::atomic<bool> upright_ { true };
    PictureDecoder ownDecoder_; // the window thread's, for pictures nobody decoded ahead

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<PictureDecoder>> idleDecoders_;
    std::uint64_t nextGeneration_ = 1;
    QStringList wanted_; // as the last Want named them
    const std::size_t cacheBytes_;
    Counts counts_;

    // Decoding ahead shares the cores left over by the window; the picture the user
    // is waiting for has a thread of its own, so it never queues behind them.
    QThreadPool aheadPool_;
    QThreadPool currentPool_;
};

} // namespace vorn
