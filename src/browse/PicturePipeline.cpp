#include "PicturePipeline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vorn {

// One picture of the cache: being decoded (by a helper decoding ahead, one decoding it
// for the user who waits, or both, whichever is first), or done.
struct PicturePipeline::Entry {
    enum class State { Pending, Done };

    State state = State::Pending;
    PictureKey key;
    std::optional<DecoderPool::JobId> aheadJob;
    std::optional<DecoderPool::JobId> urgentJob;
    BackBuffer picture;
    DecodeOutcome outcome = DecodeOutcome::Failed;
    DecodeFailure failure = DecodeFailure::None;
    // The user waits for it: it is kept whatever its size until it is handed over.
    bool awaited = false;
    // Decoded at its own size whatever the view, for actual size.
    bool fullSize = false;
    QSize cover; // the view it is decoded for; empty: its own size
};

PicturePipeline::PicturePipeline(std::size_t cacheBytes)
    : cacheBytes_(cacheBytes)
{
}

PicturePipeline::~PicturePipeline()
{
    // The helpers are killed with the pool; no result can arrive any more.
    pool_.reset();
}

void PicturePipeline::StartDecoders(DecoderPool::Settings settings)
{
    while (!entries_.empty())
        Drop(*entries_.front());
    pool_ = std::make_unique<DecoderPool>(std::move(settings));
    pool_->SetFinished(
        [this](DecoderPool::JobId id, DecodeResult& result) { OnFinished(id, result); });
}

PicturePipeline::Entry* PicturePipeline::Find(const QString& path, bool fullSize)
{
    for (auto& entry : entries_) {
        if (entry->key.Path == path && entry->fullSize == fullSize)
            return entry.get();
    }
    return nullptr;
}

bool PicturePipeline::Serves(const Entry& entry) const
{
    // A picture decoded for a smaller view than the one now would show too few pixels.
    return entry.cover.isEmpty()
        || (!view_.isEmpty() && entry.cover.width() >= view_.width()
            && entry.cover.height() >= view_.height());
}

PicturePipeline::Entry& PicturePipeline::Add(const PictureKey& key, bool fullSize)
{
    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->fullSize = fullSize;
    entries_.push_back(std::move(entry));
    return *entries_.back();
}

void PicturePipeline::SetView(QSize view)
{
    // Rounded up, so that a window being dragged larger does not ask for every picture
    // again at each pixel it grows.
    constexpr int kStep = 64;
    auto up = [](int length) { return (length + kStep - 1) / kStep * kStep; };
    view_
        = view.isValid() && !view.isEmpty() ? QSize(up(view.width()), up(view.height())) : QSize();
}

void PicturePipeline::Drop(Entry& entry)
{
    for (auto* job : { &entry.aheadJob, &entry.urgentJob }) {
        if (*job && pool_ != nullptr) {
            pool_->Cancel(**job);
            ++counts_.Abandoned;
        }
        job->reset();
    }
    const auto found = std::find_if(
        entries_.begin(), entries_.end(), [&](const auto& held) { return held.get() == &entry; });
    if (found != entries_.end())
        entries_.erase(found);
}

void PicturePipeline::Queue(Entry& entry, bool urgent, int priority)
{
    if (pool_ == nullptr)
        return;
    DecodeJob job;
    job.Path = entry.key.Path;
    entry.cover = entry.fullSize ? QSize() : view_;
    job.Cover = entry.cover;
    job.Upright = upright_;
    job.Urgent = urgent;
    job.Priority = priority;
    (urgent ? entry.urgentJob : entry.aheadJob) = pool_->Submit(job);
    ++counts_.Started;
}

bool PicturePipeline::Remembered(const PictureKey& key, DecodeFailure* failure) const
{
    for (const auto& [known, why] : undecodable_) {
        if (known == key) {
            if (failure != nullptr)
                *failure = why;
            return true;
        }
    }
    return false;
}

std::optional<DecodeFailure> PicturePipeline::KnownFailure(const QString& path) const
{
    const std::optional<PictureKey> key = KeyOfFile(path);
    DecodeFailure failure = DecodeFailure::None;
    if (key && Remembered(*key, &failure))
        return failure;
    return std::nullopt;
}

void PicturePipeline::Want(const QStringList& paths, const QString& fullSizeOf)
{
    ApplyForgotten();
    wanted_ = paths;
    if (!fullSizeOf.isEmpty())
        wanted_ << fullSizeOf;
    std::vector<Entry*> unwanted;
    for (auto& entry : entries_) {
        const QString& path = entry->key.Path;
        const bool named
            = (paths.contains(path) && (entry->awaited || entry->fullSize == view_.isEmpty()))
            || (entry->fullSize && path == fullSizeOf);
        if (!named)
            unwanted.push_back(entry.get());
    }
    for (Entry* entry : unwanted)
        Drop(*entry);
    // The next pictures first, the full size of the one on show last: on a busy
    // machine it would otherwise hold back the next step.
    struct Wanted {
        QString path;
        bool fullSize;
        int priority;
    };
    std::vector<Wanted> wanted;
    for (int rank = 0; rank < std::min<int>(int(paths.size()), kCachedPictures); ++rank)
        wanted.push_back({ paths.at(rank), view_.isEmpty(), 2 * (kCachedPictures - rank) });
    if (!fullSizeOf.isEmpty() && !view_.isEmpty())
        wanted.push_back({ fullSizeOf, true, 0 });
    for (const Wanted& one : wanted) {
        const std::optional<PictureKey> key = KeyOfFile(one.path);
        Entry* known = Find(one.path, one.fullSize);
        // The picture the user waits for is decoded as the file was when asked for.
        if (known != nullptr && (known->awaited || (key && known->key == *key && Serves(*known))))
            continue;
        if (known != nullptr)
            Drop(*known);
        if (!key || Remembered(*key)
            || std::find(slowAhead_.begin(), slowAhead_.end(), *key) != slowAhead_.end())
            continue;
        Queue(Add(*key, one.fullSize), false, one.priority);
    }
    KeepWithinBytes();
}

DecodeOutcome PicturePipeline::HandOver(
    Entry& entry, BackBuffer& into, std::optional<PictureKey>& intoKey, QSize* intoCover)
{
    const DecodeOutcome outcome = entry.outcome;
    std::optional<PictureKey> previous = intoKey;
    const QSize previousCover = intoCover != nullptr ? *intoCover : QSize();
    const PictureKey key = entry.key;
    if (outcome == DecodeOutcome::Decoded) {
        into.SwapPixels(entry.picture);
        intoKey = key;
        if (intoCover != nullptr)
            *intoCover = entry.cover;
    } else {
        into.Clear();
        intoKey.reset();
        previous.reset(); // the caller's picture is gone
    }
    // The picture just left behind stays decoded: stepping back needs no decode, as
    // long as its file is still the one it was decoded from.
    if (previous && previous->Path != key.Path && KeyOfFile(previous->Path) == previous
        && !entry.picture.IsEmpty()) {
        const bool previousFull = previousCover.isEmpty();
        if (Entry* older = Find(previous->Path, previousFull))
            Drop(*older);
        entry.key = *previous;
        entry.outcome = DecodeOutcome::Decoded;
        entry.failure = DecodeFailure::None;
        entry.state = Entry::State::Done;
        entry.awaited = false;
        entry.fullSize = previousFull;
        entry.cover = previousCover;
    } else {
        Drop(entry);
    }
    KeepWithinBytes();
    return outcome;
}

void PicturePipeline::KeepWithinBytes()
{
    auto total = [&] {
        std::size_t sum = 0;
        for (const auto& entry : entries_)
            sum += entry->picture.CapacityBytes();
        return sum;
    };
    // Pictures nobody asked for go first, then any decoded picture; largest first.
    while (total() > cacheBytes_) {
        Entry* victim = nullptr;
        for (const bool unwantedOnly : { true, false }) {
            for (auto& entry : entries_) {
                if (entry->state != Entry::State::Done || entry->picture.CapacityBytes() == 0
                    || entry->awaited)
                    continue;
                if (unwantedOnly && wanted_.contains(entry->key.Path))
                    continue;
                if (victim == nullptr
                    || entry->picture.CapacityBytes() > victim->picture.CapacityBytes())
                    victim = entry.get();
            }
            if (victim != nullptr)
                break;
        }
        if (victim == nullptr)
            break;
        Drop(*victim);
    }
}

void PicturePipeline::OnFinished(DecoderPool::JobId id, DecodeResult& result)
{
    Entry* entry = nullptr;
    bool urgent = false;
    for (auto& held : entries_) {
        if (held->aheadJob == id || held->urgentJob == id) {
            entry = held.get();
            urgent = held->urgentJob == id;
            break;
        }
    }
    if (entry == nullptr || entry->state != Entry::State::Pending)
        return;
    (urgent ? entry->urgentJob : entry->aheadJob).reset();

    if (result.Outcome == DecodeOutcome::Abandoned) {
        if (!entry->aheadJob && !entry->urgentJob)
            Drop(*entry);
        return;
    }
    // The picture is the file as it was when it was opened; a file changed since is
    // decoded again when it is next asked for.
    if (result.Key)
        entry->key = *result.Key;
    if (result.Outcome == DecodeOutcome::Failed) {
        if (result.Failure == DecodeFailure::TimedOut && !urgent) {
            // Too slow to decode ahead here; the user who comes to it waits for it.
            slowAhead_.push_back(entry->key);
            if (!entry->urgentJob)
                Drop(*entry);
            return;
        }
        if (result.Failure == DecodeFailure::Unavailable && !urgent) {
            // No helper runs at the moment: the user who comes to it is told then, and
            // that step starts the helpers again.
            if (!entry->urgentJob)
                Drop(*entry);
            return;
        }
        if (result.Failure == DecodeFailure::Unavailable) {
            // No helper runs at the moment: nothing about this file is known.
        } else if (!Remembered(entry->key)) {
            undecodable_.emplace_back(entry->key, result.Failure);
        }
    }
    // The first decode to finish is the picture; the other one is not needed now.
    for (auto* other : { &entry->aheadJob, &entry->urgentJob }) {
        if (*other && pool_ != nullptr)
            pool_->Cancel(**other);
        other->reset();
    }
    entry->state = Entry::State::Done;
    entry->outcome = result.Outcome;
    entry->failure = result.Failure;
    entry->picture.SwapPixels(result.Picture);
    const QString path = entry->key.Path;
    KeepWithinBytes();
    Q_EMIT PictureDecoded(path);
}

std::optional<DecodeOutcome> PicturePipeline::TakeIfReady(const QString& path, BackBuffer& into,
    std::optional<PictureKey>& intoKey, bool start, DecodeFailure* failure, bool fullSize,
    QSize* intoCover)
{
    ApplyForgotten();
    if (failure != nullptr)
        *failure = DecodeFailure::None;
    const bool full = fullSize || view_.isEmpty();
    const std::optional<PictureKey> key = KeyOfFile(path);
    Entry* entry = Find(path, full);
    // With no full-size one at hand, a picture decoded for the view that covers it will
    // do, and the other way round.
    if (entry == nullptr || (entry->state != Entry::State::Done && !entry->awaited)) {
        Entry* other = Find(path, !full);
        if (other != nullptr && other->state == Entry::State::Done
            && (full ? other->cover.isEmpty() : Serves(*other)))
            entry = other;
    }
    // A picture decoded for the user who waits is the file as it was when it was
    // opened, even when it has changed since: waiting for a file that keeps changing
    // would never end.
    const bool awaitedAndDone
        = entry != nullptr && entry->awaited && entry->state == Entry::State::Done;
    if (entry != nullptr && !awaitedAndDone
        && (!key || entry->key != *key
            || (entry->state == Entry::State::Done && !full && !Serves(*entry)))) {
        Drop(*entry);
        entry = nullptr;
    }
    if (entry != nullptr && entry->state == Entry::State::Done) {
        if (failure != nullptr)
            *failure = entry->failure;
        return HandOver(*entry, into, intoKey, intoCover);
    }
    DecodeFailure known = DecodeFailure::None;
    if (!key || Remembered(*key, &known)) {
        // Nothing there, or a file that could not be decoded before: not tried again.
        into.Clear();
        intoKey.reset();
        if (failure != nullptr)
            *failure = key ? known : DecodeFailure::Broken;
        return DecodeOutcome::Failed;
    }
    if (!start)
        return std::nullopt;
    if (entry == nullptr)
        entry = &Add(*key, full);
    // A decode of it already under way ahead goes on, at its lower priority, beside one
    // at the window's own: the first to finish counts.
    entry->awaited = true;
    if (!entry->urgentJob)
        Queue(*entry, true, 0);
    if (pool_ == nullptr) {
        Drop(*entry);
        into.Clear();
        intoKey.reset();
        if (failure != nullptr)
            *failure = DecodeFailure::Unavailable;
        return DecodeOutcome::Failed;
    }
    return std::nullopt;
}

void PicturePipeline::Keep(BackBuffer& picture, const std::optional<PictureKey>& key, QSize cover)
{
    if (!key || picture.IsEmpty() || KeyOfFile(key->Path) != key)
        return;
    const bool full = cover.isEmpty();
    if (Entry* older = Find(key->Path, full)) {
        if (older->state == Entry::State::Pending)
            return; // being decoded for the user already
        Drop(*older);
    }
    Entry& entry = Add(*key, full);
    entry.picture.SwapPixels(picture);
    picture.Clear();
    entry.outcome = DecodeOutcome::Decoded;
    entry.state = Entry::State::Done;
    entry.cover = cover;
    KeepWithinBytes();
}

void PicturePipeline::Forget(const QString& path)
{
    {
        const std::lock_guard<std::mutex> lock(forgottenMutex_);
        forgotten_ << path;
    }
    if (QThread::currentThread() == thread())
        ApplyForgotten();
    else
        QMetaObject::invokeMethod(
            this, [this] { ApplyForgotten(); }, Qt::QueuedConnection);
}

void PicturePipeline::ApplyForgotten()
{
    QStringList paths;
    {
        const std::lock_guard<std::mutex> lock(forgottenMutex_);
        paths.swap(forgotten_);
    }
    for (const QString& path : paths) {
        for (const bool full : { false, true }) {
            if (Entry* entry = Find(path, full))
                Drop(*entry);
        }
    }
}

void PicturePipeline::SetUpright(bool upright)
{
    if (std::exchange(upright_, upright) == upright)
        return;
    while (!entries_.empty())
        Drop(*entries_.front());
    // A picture that failed one way may not fail the other.
    undecodable_.clear();
}

bool PicturePipeline::WaitUntilIdle(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    auto busy = [&] {
        return std::any_of(entries_.begin(), entries_.end(),
            [](const auto& entry) { return entry->state == Entry::State::Pending; });
    };
    while (busy()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int PicturePipeline::ReadyCount() const
{
    return int(std::count_if(entries_.begin(), entries_.end(),
        [](const auto& entry) { return entry->state == Entry::State::Done; }));
}

PicturePipeline::Counts PicturePipeline::WorkerCounts() const
{
    return counts_;
}

std::size_t PicturePipeline::HeldBytes() const
{
    std::size_t total = 0;
    for (const auto& entry : entries_)
        total += entry->picture.CapacityBytes();
    return total;
}

} // namespace vorn
