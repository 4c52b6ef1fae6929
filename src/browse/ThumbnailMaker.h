#pragma once

#include "platform/ThumbnailCache.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class DecoderPool;
struct DecodeResult;

// Brings thumbnails of the pictures the filmstrip shows: from the shared thumbnail cache
// when it holds a good one, else made by the decoder helpers (behind the picture on
// show and those decoded ahead, the most wanted first) and written to the cache for
// every program. The cache's files are read and written on threads of its own, so the
// window never waits for the disk; a thumbnail nobody wants any more is not made.
// Everything but those threads runs on the window's thread.
class ThumbnailMaker final : public QObject {
    Q_OBJECT

public:
    ThumbnailMaker(ThumbnailCache cache, ThumbnailSize size);
    ~ThumbnailMaker() override; // lets the cache's reads and writes under way finish

    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

    // The helpers that make thumbnails; a new pool (the old one's jobs went with it)
    // gets the jobs still wanted again. Null: none are made.
    void UseDecoders(DecoderPool* pool);

    // The size of the cache's thumbnails read and made; a change forgets the others.
    void SetSize(ThumbnailSize size);
    ThumbnailSize Size() const { return size_; }

    // The thumbnails wanted, by the paths of their pictures, most wanted first. A
    // picture not named any more is not made (its job is called off); one named again
    // later is looked up again.
    void Want(const QStringList& paths);

    const ThumbnailCache& Cache() const { return *cache_; }

    struct Counts {
        int FromCache = 0; // good thumbnails found in the cache
        int Made = 0; // thumbnails the helpers made
        int Written = 0; // of those, written to the cache
        int Failed = 0; // pictures no thumbnail could be had of
    };
    Counts WorkCounts() const { return counts_; }
    // Lookups, decodes and writes queued or under way.
    int Outstanding() const;

Q_SIGNALS:
    // A thumbnail for the picture at `path`, at most the size's pixels each way.
    void ThumbnailReady(const QString& path, const QImage& thumbnail);
    // No thumbnail can be had of it (it is not a picture the helpers read, or it is gone).
    // Not when no helper could run at the moment: then neither signal comes.
    void ThumbnailFailed(const QString& path);
    // A thumbnail went into the cache (or could not be written); for benchmarks.
    void ThumbnailWritten(const QString& path);

private:
    enum class Stage { LookingUp, Making };
    struct Job {
        Stage stage = Stage::LookingUp;
        std::optional<std::uint64_t> decode; // the helper's job while making
        ThumbnailOriginal original;
        int rank = 0; // in the last Want, 0 most wanted
        int generation = 0;
    };

    void LookUp(const QString& path, Job& job);
    void OnLookedUp(const QString& path, int generation, std::optional<ThumbnailOriginal> original,
        QImage found, bool failedBefore);
    void Make(const QString& path, Job& job);
    void OnMade(std::uint64_t id, DecodeResult& result);
    void Write(std::function<bool()> write, const QString& path);

    std::shared_ptr<const ThumbnailCache> cache_;
    ThumbnailSize size_;
    QPointer<DecoderPool> pool_; // goes when the browser starts other helpers
    QHash<QString, Job> jobs_; // wanted and not yet answered
    QHash<std::uint64_t, QString> decodes_; // helpers' jobs, by id
    int generation_ = 0;
    int writes_ = 0; // under way
    Counts counts_;
    QThreadPool files_; // reads and writes the cache's files
};

} // namespace vorn
