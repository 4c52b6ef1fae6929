#pragma once

#include "BackBuffer.h"
#include "DecodeOutcome.h"
#include "DecoderProtocol.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace vorn {

class DecoderProcess;

// Why no helper is started any more: a helper said so, and every other would end alike.
enum class HelperRefusal {
    NotConfined, // it cannot confine itself on this system
    CannotRun, // the program is missing, cannot be run here, or is not a decoder helper
};

// A file as it was when it was opened for decoding: a file changed on disk since then
// is another picture and is decoded afresh.
struct PictureKey {
    QString Path;
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    std::uint64_t Inode = 0;

    bool operator==(const PictureKey&) const = default;
};

// The key of the regular file at `path` now, or nothing when there is none.
std::optional<PictureKey> KeyOfFile(const QString& path);

// One picture to decode.
struct DecodeJob {
    QString Path;
    QSize Cover; // the size it is shown at; empty for its full size
    bool Upright = true; // turned as its Exif data says
    // The user waits for it: it goes to a helper at the window's own priority and may
    // take longer before it is given up.
    bool Urgent = false;
    int Priority = 0; // among pictures decoded ahead, the higher first
    // Above 0: a thumbnail of at most this many pixels each way (up to
    // decoding::kLargestThumbnail), upright, in place of the picture.
    int ThumbnailSide = 0;
};

struct DecodeResult {
    DecodeOutcome Outcome = DecodeOutcome::Failed;
    DecodeFailure Failure = DecodeFailure::None;
    std::optional<PictureKey> Key; // of the file as it was decoded
    // The pixels, mapped from the helper's memory file, knowing the picture's stored
    // size (BackBuffer::StoredSize) when they were decoded for a view.
    BackBuffer Picture;
};

// The decoder helpers and the pictures waiting for them. A few helpers decode ahead at
// a lower priority than the window (nice 2: on a machine busy with ordinary work they
// still get most of a core, so the next picture is ready in time), and
// two decode what the user waits for at the window's own. A helper that crashes,
// breaks the protocol or passes its deadline is killed and replaced. A decode whose
// helper ended under it (a crash, or a kill from outside such as the OOM killer's) is
// tried once more in another helper before its picture fails as Crashed; one past its
// deadline fails as TimedOut at once. A decode nobody wants any more is called off, and
// its helper killed when it does not stop at once.
//
// Helpers that end before their hello (killed while starting, memory short for a
// moment) are started again after a back-off, and at once when the user waits for a
// picture; jobs wait for them through the first back-off and fail as Unavailable
// beyond it. Only a helper that says why it cannot work (it cannot confine itself, or
// cannot be run at all) stops the starts for good. Everything runs on the window's
// thread.
class DecoderPool final : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QString Program; // vorn-decoder
        // The plug-ins the helpers load: each library's path and the extensions it reads.
        std::vector<std::pair<QString, QStringList>> Plugins;
        int AheadHelpers = 2;
        int UrgentHelpers = 2;
        std::chrono::milliseconds AheadDeadline { 6000 };
        std::chrono::milliseconds UrgentDeadline { 30000 };
        // How long a called-off decode may take to stop before its helper is killed.
        std::chrono::milliseconds CancelGrace { 40 };
        // How long a helper may take from its start to its hello: one that hangs on
        // the way (stopped, or stuck in a library's start-up) is killed and counts as a
        // failed start, instead of holding its place for good.
        std::chrono::milliseconds HelloDeadline { 15000 };
        // The waits before helpers that ended before their hello are started again, one
        // a failed round of starts in a row; past the last, only the user's next wait
        // for a picture starts them.
        std::vector<std::chrono::milliseconds> StartRetries { std::chrono::seconds(1),
            std::chrono::seconds(5), std::chrono::seconds(30) };
    };
    using JobId = std::uint64_t;
    using Finished = std::function<void(JobId, DecodeResult&)>;

    explicit DecoderPool(Settings settings);
    ~DecoderPool() override;

    // `finished` hears of every job that was not cancelled, once; thumbnails go to
    // `thumbnailFinished` instead, where one is set.
    void SetFinished(Finished finished) { finished_ = std::move(finished); }
    void SetThumbnailFinished(Finished finished) { thumbnailFinished_ = std::move(finished); }
    // Hears once, never from within a call into the pool, that helpers are not started
    // any more and why.
    void SetRefused(std::function<void(HelperRefusal)> refused) { refused_ = std::move(refused); }
    std::optional<HelperRefusal> Refusal() const { return refusal_; }

    // Queues a job; its result comes through the Finished callback, never from within
    // this call.
    JobId Submit(const DecodeJob& job);
    // The job is not wanted any more: it never starts, or its helper stops (or is
    // killed), and no result is reported.
    void Cancel(JobId id);

    // Jobs queued or under way.
    int Outstanding() const;

    struct Counts {
        int Started = 0; // decodes handed to a helper
        int Killed = 0; // helpers killed: past a deadline, or called off too slowly
        int Crashed = 0; // helpers that ended on their own while decoding
        int Retried = 0; // of those decodes, tried again in another helper
        int FailedStarts = 0; // helpers that ended before their hello
    };
    Counts WorkCounts() const { return counts_; }

private:
    struct Helper;
    struct Pending {
        JobId Id = 0;
        DecodeJob Job;
        bool Retry = false; // its first helper ended under it
        // When it is given up, from its first start: a retry has what is left.
        std::optional<std::chrono::steady_clock::time_point> GiveUpAt;
    };
    enum class Begun { Yes, FileRefused, HelperGone };

    void StartHelper(Helper& helper);
    void StartWaitingHelpers(bool urgentOnly);
    void Dispatch();
    Begun Begin(Helper& helper, Pending& pending);
    bool Starved(bool urgent) const;
    void FailStarvedJobs();
    void OnReplied(Helper& helper, const decoding::Reply& reply, int pixels);
    void OnEnded(Helper& helper);
    void OnFailedStart();
    void Refuse(HelperRefusal why);
    void Report(JobId id, DecodeResult& result);
    void ReportLater(JobId id, DecodeOutcome outcome, DecodeFailure failure);

    Settings settings_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::deque<Pending> queue_;
    Finished finished_;
    Finished thumbnailFinished_;
    std::function<void(HelperRefusal)> refused_;
    std::vector<JobId> thumbnailJobs_; // queued or under way
    JobId nextId_ = 1;
    // Rounds of starts in a row in which a helper ended before its hello; any hello
    // ends the count. The helpers that ended wait for `retry_`.
    std::size_t failedRounds_ = 0;
    QTimer* retry_ = nullptr;
    std::optional<HelperRefusal> refusal_;
    Counts counts_;
};

} // namespace vorn
