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
// breaks the protocol or passes its deadline is killed and replaced; its picture fails
// with the reason. A decode nobody wants any more is called off, and its helper killed
// when it does not stop at once. Everything runs on the window's thread.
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
    };
    using JobId = std::uint64_t;
    using Finished = std::function<void(JobId, DecodeResult&)>;

    explicit DecoderPool(Settings settings);
    ~DecoderPool() override;

    // `finished` hears of every job that was not cancelled, once; thumbnails go to
    // `thumbnailFinished` instead, where one is set.
    void SetFinished(Finished finished) { finished_ = std::move(finished); }
    void SetThumbnailFinished(Finished finished) { thumbnailFinished_ = std::move(finished); }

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
    };
    Counts WorkCounts() const { return counts_; }

private:
    struct Helper;
    struct Pending {
        JobId Id = 0;
        DecodeJob Job;
    };

    void StartHelper(Helper& helper);
    void Dispatch();
    bool Begin(Helper& helper, const Pending& pending);
    void FailAllQueued();
    void OnReplied(Helper& helper, const decoding::Reply& reply, int pixels);
    void OnEnded(Helper& helper);
    void Report(JobId id, DecodeResult& result);
    void ReportLater(JobId id, DecodeOutcome outcome, DecodeFailure failure);

    Settings settings_;
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::deque<Pending> queue_;
    Finished finished_;
    Finished thumbnailFinished_;
    std::vector<JobId> thumbnailJobs_; // queued or under way
    JobId nextId_ = 1;
    int failedStarts_ = 0; // helpers in a row that ended before they were ready
    Counts counts_;
};

} // namespace vorn
