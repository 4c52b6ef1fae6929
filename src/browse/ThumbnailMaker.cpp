#include "ThumbnailMaker.h"

#include "decode/DecoderPool.h"

#include <cmath>

namespace vorn {

namespace {

// Only a decoder's word that the file is broken is noted in the cache, so that no later
// run tries it again while it stays as it is. A crash or a kill (even after the pool's
// retry), time running out, no helper running and memory short for the moment say
// something of the machine then; so may TooLarge, which stands for memory that was short
// as well as for a picture over this machine's pixel limit (refused from its header,
// cheaply, by the next run). No decoder for the format says something of the plug-ins
// installed now.
bool SaysSomethingOfTheFile(DecodeFailure failure)
{
    return failure == DecodeFailure::Broken;
}

} // namespace

ThumbnailMaker::ThumbnailMaker(ThumbnailCache cache, ThumbnailSize size)
    : cache_(std::make_shared<const ThumbnailCache>(std::move(cache)))
    , size_(size)
{
    // Two, so that a slow write does not hold back the lookups of a step.
    files_.setMaxThreadCount(2);
    files_.setExpiryTimeout(5000);
}

ThumbnailMaker::~ThumbnailMaker()
{
    if (pool_ != nullptr) {
        pool_->SetThumbnailFinished({});
        for (auto it = decodes_.constBegin(); it != decodes_.constEnd(); ++it)
            pool_->Cancel(it.key());
    }
    files_.clear();
    // The cache's files are small and local; what is under way is let finish, so
    // that no half-written name is left behind.
    files_.waitForDone();
}

void ThumbnailMaker::UseDecoders(DecoderPool* pool)
{
    if (pool == pool_)
        return;
    if (pool_ != nullptr) {
        pool_->SetThumbnailFinished({});
        for (auto it = decodes_.constBegin(); it != decodes_.constEnd(); ++it)
            pool_->Cancel(it.key());
    }
    decodes_.clear();
    pool_ = pool;
    if (pool_ != nullptr)
        pool_->SetThumbnailFinished(
            [this](DecoderPool::JobId id, DecodeResult& result) { OnMade(id, result); });
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->stage == Stage::Making) {
            it->decode.reset();
            Make(it.key(), *it);
        }
    }
}

void ThumbnailMaker::SetSize(ThumbnailSize size)
{
    if (size == size_)
        return;
    size_ = size;
    Want({});
}

int ThumbnailMaker::Outstanding() const
{
    return int(jobs_.size()) + writes_;
}

void ThumbnailMaker::Want(const QStringList& paths)
{
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->decode) {
            if (pool_ != nullptr)
                pool_->Cancel(*it->decode);
            decodes_.remove(*it->decode);
        }
        it = jobs_.erase(it);
    }
    for (int rank = 0; rank < paths.size(); ++rank) {
        const QString& path = paths.at(rank);
        auto found = jobs_.find(path);
        if (found != jobs_.end()) {
            found->rank = rank;
            continue;
        }
        Job& job = jobs_[path];
        job.rank = rank;
        job.generation = ++generation_;
        LookUp(path, job);
    }
}

void ThumbnailMaker::LookUp(const QString& path, Job& job)
{
    const int generation = job.generation;
    const ThumbnailSize size = size_;
    files_.start([this, cache = cache_, path, generation, size] {
        std::optional<ThumbnailOriginal> original = ThumbnailOriginalOf(path);
        QImage found;
        bool failedBefore = false;
        if (original && !cache->Holds(path)) {
            if (std::optional<QImage> image = cache->Load(*original, size))
                found = std::move(*image);
            else
                failedBefore = cache->FailedBefore(*original);
        } else {
            original.reset(); // a thumbnail of a thumbnail is never made
        }
        QMetaObject::invokeMethod(
            this,
            [this, path, generation, original = std::move(original), found = std::move(found),
                failedBefore] { OnLookedUp(path, generation, original, found, failedBefore); },
            Qt::QueuedConnection);
    });
}

void ThumbnailMaker::OnLookedUp(const QString& path, int generation,
    std::optional<ThumbnailOriginal> original, QImage found, bool failedBefore)
{
    const auto it = jobs_.find(path);
    if (it == jobs_.end() || it->generation != generation)
        return; // not wanted any more, or asked for again since
    if (!original || failedBefore) {
        jobs_.erase(it);
        ++counts_.Failed;
        Q_EMIT ThumbnailFailed(path);
        return;
    }
    if (!found.isNull()) {
        jobs_.erase(it);
        ++counts_.FromCache;
        Q_EMIT ThumbnailReady(path, found);
        return;
    }
    it->original = std::move(*original);
    it->stage = Stage::Making;
    Make(path, *it);
}

void ThumbnailMaker::Make(const QString& path, Job& job)
{
    if (pool_ == nullptr)
        return; // made once there are helpers
    DecodeJob decode;
    decode.Path = path;
    decode.Upright = true;
    decode.Urgent = false;
    // Behind every picture decoded ahead (whose priorities are 0 and up), the nearest
    // first.
    decode.Priority = -1 - job.rank;
    decode.ThumbnailSide = ThumbnailPixels(size_);
    const DecoderPool::JobId id = pool_->Submit(decode);
    job.decode = id;
    decodes_.insert(id, path);
}

void ThumbnailMaker::OnMade(std::uint64_t id, DecodeResult& result)
{
    const QString path = decodes_.take(id);
    const auto it = jobs_.find(path);
    if (path.isEmpty() || it == jobs_.end() || it->decode != id)
        return;
    ThumbnailOriginal original = it->original;
    jobs_.erase(it);
    // The file as the helper read it: a thumbnail of content that changed since the
    // lookup carries the new content's keys.
    if (result.Key && result.Key->Path == path) {
        original.MTime = qint64(std::floor(double(result.Key->ModifiedNs) / 1e9));
        original.Size = result.Key->Size;
    }
    if (result.Outcome == DecodeOutcome::Decoded && !result.Picture.IsEmpty()) {
        const QImage thumbnail = result.Picture.Image().copy();
        const QSize stored = result.Picture.StoredSize();
        ++counts_.Made;
        Q_EMIT ThumbnailReady(path, thumbnail);
        const ThumbnailSize size = size_;
        Write([cache = cache_, original, size, thumbnail,
                  stored] { return cache->Store(original, size, thumbnail, stored); },
            path);
        return;
    }
    // No helper ran for it: nothing is known of the file, and asked for again (the
    // filmstrip does at the next step) it is tried again.
    if (result.Outcome == DecodeOutcome::Abandoned || result.Failure == DecodeFailure::Unavailable)
        return;
    ++counts_.Failed;
    Q_EMIT ThumbnailFailed(path);
    if (SaysSomethingOfTheFile(result.Failure))
        Write([cache = cache_, original] { return cache->StoreFailure(original); }, path);
}

void ThumbnailMaker::Write(std::function<bool()> write, const QString& path)
{
    ++writes_;
    files_.start([this, write = std::move(write), path] {
        const bool written = write();
        QMetaObject::invokeMethod(
            this,
            [this, path, written] {
                --writes_;
                if (written)
                    ++counts_.Written;
                Q_EMIT ThumbnailWritten(path);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vorn
