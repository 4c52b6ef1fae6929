#include "PicturePipeline.h"

#include "decode/ImagePlugins.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QRunnable>
#include <QThread>

#include <algorithm>
#include <sys/stat.h>
#include <utility>

namespace vorn {

std::optional<PictureKey> KeyOfFile(const QString& path)
{
    struct stat facts { };
    if (::stat(EncodeFileName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return PictureKey { path, qint64(facts.st_size),
        qint64(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec,
        std::uint64_t(facts.st_ino) };
}

// One picture of the cache. Its state, key and generation change only under the
// pipeline's lock; its buffer belongs to the worker while the state is Decoding and
// to the window's thread otherwise.
struct PicturePipeline::Entry {
    enum class State { Free, Queued, Decoding, Done };

    State state = State::Free;
    PictureKey key;
    BackBuffer picture;
    std::size_t heldBytes = 0; // what `picture` holds or is allowed to grow to
    DecodeOutcome outcome = DecodeOutcome::Failed;
    AbandonFlag abandon { false };
    QRunnable* job = nullptr; // while Queued, so it can be taken back
    QThreadPool* pool = nullptr;
    std::uint64_t generation = 0; // a job acts only on the generation it was made for
    int priority = 0; // of its job
    int jobs = 0; // jobs that still refer to this entry; it is not deleted before they end
    bool refused = false; // the picture did not fit into the cache's memory
};

class PicturePipeline::Job final : public QRunnable {
public:
    Job(PicturePipeline& pipeline, Entry& entry, std::uint64_t generation)
        : pipeline_(pipeline)
        , entry_(entry)
        , generation_(generation)
    {
    }
    void run() override { pipeline_.Run(entry_, generation_); }

private:
    PicturePipeline& pipeline_;
    Entry& entry_;
    std::uint64_t generation_;
};

PicturePipeline::PicturePipeline(const ImagePlugins& plugins, std::size_t cacheBytes)
    : plugins_(plugins)
    , ownDecoder_(plugins)
    , cacheBytes_(cacheBytes)
{
    aheadPool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    // Decoding ahead takes only time nothing else wants (SCHED_IDLE on Linux), so it
    // never slows the step on screen, nor the X server that shows it.
    aheadPool_.setThreadPriority(QThread::IdlePriority);
    currentPool_.setMaxThreadCount(1);
}

PicturePipeline::~PicturePipeline()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto& entry : entries_)
            DropLocked(*entry);
    }
    aheadPool_.waitForDone();
    currentPool_.waitForDone();
}

PicturePipeline::Entry* PicturePipeline::FindLocked(const QString& path)
{
    // An entry whose decode was called off is on its way out.
    for (auto& entry : entries_) {
        if (entry->state != Entry::State::Free && entry->key.Path == path
            && !entry->abandon.load(std::memory_order_relaxed))
            return entry.get();
    }
    return nullptr;
}

PicturePipeline::Entry* PicturePipeline::FreeEntryLocked()
{
    // A free entry that still has memory first: its buffer is reused.
    Entry* best = nullptr;
    for (auto& entry : entries_) {
        if (entry->state == Entry::State::Free && (best == nullptr || entry->heldBytes > 0))
            best = entry.get();
    }
    if (best != nullptr)
        return best;
    entries_.push_back(std::make_unique<Entry>());
    Entry* fresh = entries_.back().get();
    fresh->picture.SetGrowthCheck(
        [this, fresh](std::size_t bytes) { return AllowGrowth(*fresh, bytes); });
    return fresh;
}

void PicturePipeline::DropLocked(Entry& entry)
{
    switch (entry.state) {
    case Entry::State::Free: return;
    case Entry::State::Queued:
        if (entry.pool->tryTake(entry.job)) {
            delete entry.job;
            --entry.jobs;
        }
        // A job already on its way finds another generation and does nothing.
        entry.job = nullptr;
        entry.state = Entry::State::Free;
        entry.generation = 0;
        break;
    case Entry::State::Decoding:
        // The worker stops within a few rows and frees the entry itself.
        entry.abandon.store(true, std::memory_order_relaxed);
        entry.generation = 0;
        break;
    case Entry::State::Done:
        entry.picture.Clear();
        entry.state = Entry::State::Free;
        break;
    }
    changed_.notify_all();
}

void PicturePipeline::QueueLocked(
    Entry& entry, const PictureKey& key, QThreadPool& pool, int priority)
{
    entry.key = key;
    entry.state = Entry::State::Queued;
    entry.abandon.store(false, std::memory_order_relaxed);
    entry.refused = false;
    entry.generation = nextGeneration_++;
    ++entry.jobs;
    entry.pool = &pool;
    entry.priority = priority;
    auto* job = new Job(*this, entry, entry.generation);
    job->setAutoDelete(true);
    entry.job = job;
    pool.start(job, priority);
}

void PicturePipeline::Want(const QStringList& paths)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = paths;
    for (auto& entry : entries_) {
        if (entry->state != Entry::State::Free && !paths.contains(entry->key.Path))
            DropLocked(*entry);
    }
    int rank = 0;
    for (const QString& path : paths) {
        ++rank;
        if (rank > kCachedPictures)
            break;
        Entry* known = FindLocked(path);
        const std::optional<PictureKey> key = KeyOfFile(path);
        if (known != nullptr && key && known->key == *key)
            continue;
        if (known != nullptr)
            DropLocked(*known);
        if (!key)
            continue;
        QueueLocked(*FreeEntryLocked(), *key, aheadPool_, kCachedPictures - rank);
    }
    KeepWithinBytesLocked();
}

DecodeOutcome PicturePipeline::HandOverLocked(
    Entry& entry, BackBuffer& into, std::optional<PictureKey>& intoKey)
{
    const DecodeOutcome outcome = entry.outcome;
    std::optional<PictureKey> previous = intoKey;
    if (outcome == DecodeOutcome::Decoded) {
        into.SwapPixels(entry.picture);
        intoKey = entry.key;
    } else {
        into.Clear();
        intoKey.reset();
        previous.reset(); // the caller's picture is gone
    }
    entry.heldBytes = entry.picture.CapacityBytes();
    // The picture just left behind stays decoded: stepping back needs no decode, as
    // long as its file is still the one it was decoded from.
    if (previous && previous->Path != entry.key.Path && KeyOfFile(previous->Path) == previous
        && !entry.picture.IsEmpty()) {
        if (Entry* older = FindLocked(previous->Path))
            DropLocked(*older);
        entry.key = *previous;
        entry.outcome = DecodeOutcome::Decoded;
        entry.state = Entry::State::Done;
        entry.generation = nextGeneration_++;
    } else {
        entry.picture.Clear();
        entry.state = Entry::State::Free;
    }
    KeepWithinBytesLocked();
    return outcome;
}

void PicturePipeline::KeepWithinBytesLocked()
{
    std::size_t total = 0;
    for (const auto& entry : entries_)
        total += entry->heldBytes;
    // Memory kept only for reuse goes first, then pictures nobody asked for, then any
    // decoded picture; largest first each time.
    auto largest = [&](auto&& eligible) {
        Entry* found = nullptr;
        for (auto& entry : entries_) {
            if (entry->heldBytes > 0 && eligible(*entry)
                && (found == nullptr || entry->heldBytes > found->heldBytes))
                found = entry.get();
        }
        return found;
    };
    while (total > cacheBytes_) {
        Entry* victim = largest([](const Entry& e) { return e.state == Entry::State::Free; });
        if (victim == nullptr) {
            victim = largest([&](const Entry& e) {
                return e.state == Entry::State::Done && !wanted_.contains(e.key.Path);
            });
        }
        if (victim == nullptr)
            victim = largest([](const Entry& e) { return e.state == Entry::State::Done; });
        if (victim == nullptr)
            break;
        if (victim->state == Entry::State::Done) {
            victim->state = Entry::State::Free;
            changed_.notify_all();
        }
        total -= victim->heldBytes;
        victim->picture.Release();
        victim->heldBytes = 0;
    }
    // Entries beyond what the cache may hold are not kept once free.
    while (entries_.size() > std::size_t(kCachedPictures) + 2) {
        const auto spare = std::find_if(entries_.begin(), entries_.end(), [](const auto& entry) {
            return entry->state == Entry::State::Free && entry->heldBytes == 0 && entry->jobs == 0;
        });
        if (spare == entries_.end())
            break;
        entries_.erase(spare);
    }
}

bool PicturePipeline::AllowGrowth(Entry& entry, std::size_t bytes)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t others = 0;
    for (const auto& other : entries_) {
        if (other.get() != &entry)
            others += other->heldBytes;
    }
    if (others + bytes > cacheBytes_) {
        entry.refused = true;
        return false;
    }
    entry.heldBytes = bytes;
    return true;
}

void PicturePipeline::Run(Entry& entry, std::uint64_t generation)
{
    PictureKey key;
    int priority = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (entry.generation != generation || entry.state != Entry::State::Queued) {
            --entry.jobs;
            return;
        }
        entry.state = Entry::State::Decoding;
        entry.job = nullptr;
        ++counts_.Started;
        key = entry.key;
        priority = entry.pool == &currentPool_ ? ImagePlugin::kUrgent : entry.priority;
    }
    std::unique_ptr<PictureDecoder> decoder = BorrowDecoder();
    decoder->SetUpright(upright_);
    DecodeOutcome outcome = decoder->Decode(key.Path, entry.picture, &entry.abandon, priority);
    ReturnDecoder(std::move(decoder));
    // A file changed while it was read is decoded again when it is wanted.
    if (outcome != DecodeOutcome::Abandoned && KeyOfFile(key.Path) != key)
        outcome = DecodeOutcome::Abandoned;

    bool announce = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const bool stillWanted
            = entry.generation == generation && !entry.abandon.load(std::memory_order_relaxed);
        // A picture too large for the cache's memory is no failure: it is decoded when
        // it is shown.
        const bool refused = outcome == DecodeOutcome::Failed && entry.refused;
        --entry.jobs;
        if (!stillWanted || outcome == DecodeOutcome::Abandoned || refused) {
            ++counts_.Abandoned;
            entry.picture.Clear();
            entry.state = Entry::State::Free;
            entry.generation = 0;
        } else {
            entry.outcome = outcome;
            entry.state = Entry::State::Done;
            announce = true;
        }
        entry.heldBytes = entry.picture.CapacityBytes();
        KeepWithinBytesLocked();
        changed_.notify_all();
    }
    if (announce) {
        QMetaObject::invokeMethod(
            this, [this, path = key.Path] { Q_EMIT PictureDecoded(path); }, Qt::QueuedConnection);
    }
}

std::unique_ptr<PictureDecoder> PicturePipeline::BorrowDecoder()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (idleDecoders_.empty())
        return std::make_unique<PictureDecoder>(plugins_);
    std::unique_ptr<PictureDecoder> decoder = std::move(idleDecoders_.back());
    idleDecoders_.pop_back();
    return decoder;
}

void PicturePipeline::ReturnDecoder(std::unique_ptr<PictureDecoder> decoder)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    idleDecoders_.push_back(std::move(decoder));
}

DecodeOutcome PicturePipeline::TakeNow(
    const QString& path, BackBuffer& into, std::optional<PictureKey>& intoKey)
{
    const std::optional<PictureKey> key = KeyOfFile(path);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Entry* entry = FindLocked(path);
        if (entry != nullptr && (!key || entry->key != *key)) {
            DropLocked(*entry);
            entry = nullptr;
        }
        if (entry != nullptr && entry->state == Entry::State::Queued) {
            // Not started yet: decoding it here is quicker than waiting for a thread.
            DropLocked(*entry);
            entry = nullptr;
        }
        if (entry != nullptr) {
            const std::uint64_t generation = entry->generation;
            changed_.wait(lock, [&] {
                return entry->generation != generation || entry->state == Entry::State::Done
                    || entry->state == Entry::State::Free;
            });
            if (entry->state == Entry::State::Done && entry->generation == generation)
                return HandOverLocked(*entry, into, intoKey);
        }
    }
    ownDecoder_.SetUpright(upright_);
    const DecodeOutcome outcome = ownDecoder_.Decode(path, into, nullptr, ImagePlugin::kUrgent);
    intoKey.reset();
    if (outcome == DecodeOutcome::Decoded && key && KeyOfFile(path) == key)
        intoKey = key;
    return outcome;
}

std::optional<DecodeOutcome> PicturePipeline::TakeIfReady(
    const QString& path, BackBuffer& into, std::optional<PictureKey>& intoKey, bool start)
{
    const std::optional<PictureKey> key = KeyOfFile(path);
    const std::lock_guard<std::mutex> lock(mutex_);
    Entry* entry = FindLocked(path);
    if (entry != nullptr && (!key || entry->key != *key)) {
        DropLocked(*entry);
        entry = nullptr;
    }
    if (entry != nullptr && entry->state == Entry::State::Done)
        return HandOverLocked(*entry, into, intoKey);
    if (!start)
        return std::nullopt;
    if (!key) {
        into.Clear();
        intoKey.reset();
        return DecodeOutcome::Failed;
    }
    if (entry != nullptr && entry->state == Entry::State::Queued && entry->pool != &currentPool_)
        DropLocked(*entry); // requeued below on the thread of its own
    else if (entry != nullptr)
        return std::nullopt; // under way already
    QueueLocked(*FreeEntryLocked(), *key, currentPool_, 0);
    return std::nullopt;
}

void PicturePipeline::Keep(BackBuffer& picture, const std::optional<PictureKey>& key)
{
    if (!key || picture.IsEmpty() || KeyOfFile(key->Path) != key)
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Entry* older = FindLocked(key->Path))
        DropLocked(*older);
    Entry& entry = *FreeEntryLocked();
    entry.picture.SwapPixels(picture);
    picture.Clear();
    entry.key = *key;
    entry.outcome = DecodeOutcome::Decoded;
    entry.state = Entry::State::Done;
    entry.generation = nextGeneration_++;
    entry.heldBytes = entry.picture.CapacityBytes();
    KeepWithinBytesLocked();
}

void PicturePipeline::Forget(const QString& path)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Entry* entry = FindLocked(path))
        DropLocked(*entry);
}

void PicturePipeline::SetUpright(bool upright)
{
    if (upright_.exchange(upright) == upright)
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : entries_)
        DropLocked(*entry);
}

void PicturePipeline::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] {
        return std::none_of(entries_.begin(), entries_.end(), [](const auto& entry) {
            return entry->state == Entry::State::Queued || entry->state == Entry::State::Decoding;
        });
    });
}

int PicturePipeline::ReadyCount() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return int(std::count_if(entries_.begin(), entries_.end(),
        [](const auto& entry) { return entry->state == Entry::State::Done; }));
}

PicturePipeline::Counts PicturePipeline::WorkerCounts() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

std::size_t PicturePipeline::HeldBytes() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const auto& entry : entries_)
        total += entry->heldBytes;
    return total;
}

} // namespace vorn
