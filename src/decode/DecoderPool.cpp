#include "DecoderPool.h"

#include "DecoderProcess.h"
#include "SharedPixels.h"
#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr int kNiceAhead = 2;
// Helpers that end before they are ready, in a row, before the pool stops trying: a
// helper that cannot start (missing, or unable to confine itself) would otherwise be
// started again for ever.
constexpr int kFailedStartsAllowed = 3;

PictureKey KeyOf(const QString& path, const struct stat& facts)
{
    return PictureKey { path, qint64(facts.st_size),
        qint64(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec,
        std::uint64_t(facts.st_ino) };
}

} // namespace

std::optional<PictureKey> KeyOfFile(const QString& path)
{
    struct stat facts { };
    if (::stat(EncodeFileName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return KeyOf(path, facts);
}

struct DecoderPool::Helper {
    bool Urgent = false;
    std::unique_ptr<DecoderProcess> Process;
    std::optional<JobId> Job;
    std::optional<PictureKey> Key;
    int ThumbnailSide = 0; // of the job under way
    bool Cancelled = false;
    bool PastDeadline = false;
    QTimer Deadline;
    QTimer Grace;
};

DecoderPool::DecoderPool(Settings settings)
    : settings_(std::move(settings))
{
    for (int i = 0; i < settings_.UrgentHelpers + settings_.AheadHelpers; ++i) {
        auto helper = std::make_unique<Helper>();
        helper->Urgent = i < settings_.UrgentHelpers;
        for (QTimer* timer : { &helper->Deadline, &helper->Grace })
            timer->setSingleShot(true);
        Helper* raw = helper.get();
        connect(&helper->Deadline, &QTimer::timeout, this, [this, raw] {
            raw->PastDeadline = true;
            ++counts_.Killed;
            raw->Process->Kill();
        });
        connect(&helper->Grace, &QTimer::timeout, this, [this, raw] {
            ++counts_.Killed;
            raw->Process->Kill();
        });
        helpers_.push_back(std::move(helper));
    }
    for (auto& helper : helpers_)
        StartHelper(*helper);
}

DecoderPool::~DecoderPool() = default;

void DecoderPool::StartHelper(Helper& helper)
{
    // The helpers share the memory free between them.
    QStringList arguments { QStringLiteral("--parent"), QString::number(::getpid()),
        QStringLiteral("--helpers"), QString::number(helpers_.size()) };
    if (!helper.Urgent)
        arguments << QStringLiteral("--nice") << QString::number(kNiceAhead);
    for (const auto& [library, extensions] : settings_.Plugins)
        arguments << QStringLiteral("--plugin") << library << extensions.join(QLatin1Char(','));
    helper.Process = std::make_unique<DecoderProcess>(settings_.Program, arguments);
    Helper* raw = &helper;
    connect(helper.Process.get(), &DecoderProcess::Ready, this, [this] {
        failedStarts_ = 0;
        Dispatch();
    });
    connect(helper.Process.get(), &DecoderProcess::Replied, this,
        [this, raw](const decoding::Reply& reply, int pixels) { OnReplied(*raw, reply, pixels); });
    connect(
        helper.Process.get(), &DecoderProcess::Ended, this, [this, raw] { OnEnded(*raw); },
        Qt::QueuedConnection);
    if (!helper.Process->Start()) {
        ++failedStarts_;
        helper.Process.reset();
    }
}

DecoderPool::JobId DecoderPool::Submit(const DecodeJob& job)
{
    const JobId id = nextId_++;
    queue_.push_back(Pending { id, job });
    if (job.ThumbnailSide > 0)
        thumbnailJobs_.push_back(id);
    if (failedStarts_ >= kFailedStartsAllowed)
        FailAllQueued();
    else
        QTimer::singleShot(0, this, [this] { Dispatch(); });
    return id;
}

void DecoderPool::Cancel(JobId id)
{
    std::erase(thumbnailJobs_, id);
    const auto queued = std::find_if(
        queue_.begin(), queue_.end(), [id](const Pending& pending) { return pending.Id == id; });
    if (queued != queue_.end()) {
        queue_.erase(queued);
        return;
    }
    for (auto& helper : helpers_) {
        if (helper->Job != id || helper->Cancelled)
            continue;
        helper->Cancelled = true;
        decoding::Request cancel;
        cancel.Kind = decoding::RequestKind::Cancel;
        cancel.Id = id;
        if (helper->Process == nullptr || !helper->Process->Send(cancel, -1)) {
            if (helper->Process != nullptr)
                helper->Process->Kill();
        } else {
            helper->Grace.start(settings_.CancelGrace);
        }
    }
}

int DecoderPool::Outstanding() const
{
    return int(queue_.size())
        + int(std::count_if(helpers_.begin(), helpers_.end(),
            [](const auto& helper) { return helper->Job && !helper->Cancelled; }));
}

void DecoderPool::Dispatch()
{
    for (auto& helper : helpers_) {
        if (helper->Job || helper->Process == nullptr || !helper->Process->IsReady())
            continue;
        // The user's pictures go to the helpers kept for them; the rest, the most
        // wanted first.
        auto best = queue_.end();
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->Job.Urgent != helper->Urgent)
                continue;
            if (best == queue_.end() || it->Job.Priority > best->Job.Priority)
                best = it;
        }
        if (best == queue_.end())
            continue;
        const Pending pending = *best;
        queue_.erase(best);
        if (!Begin(*helper, pending))
            ReportLater(pending.Id, DecodeOutcome::Failed, DecodeFailure::Broken);
    }
}

bool DecoderPool::Begin(Helper& helper, const Pending& pending)
{
    // Opened here and handed over: the helper can open nothing itself. Not blocking,
    // so that a pipe named like a picture cannot hold the window.
    const int fd = ::open(
        EncodeFileName(pending.Job.Path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat facts { };
    const std::optional<QByteArray> extension = decoding::ExtensionOf(pending.Job.Path);
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || !extension) {
        ::close(fd);
        return false;
    }
    decoding::Request request;
    request.Id = pending.Id;
    request.CoverWidth = std::max(0, pending.Job.Cover.width());
    request.CoverHeight = std::max(0, pending.Job.Cover.height());
    request.Flags = pending.Job.Upright ? decoding::kUpright : 0;
    const int side = pending.Job.ThumbnailSide;
    if (side > 0) {
        if (side > decoding::kLargestThumbnail) {
            ::close(fd);
            return false;
        }
        request.Kind = decoding::RequestKind::Thumbnail;
        request.CoverWidth = request.CoverHeight = side;
        request.Flags = decoding::kUpright;
    }
    std::copy(extension->begin(), extension->end(), request.Extension);
    const bool sent = helper.Process->Send(request, fd);
    ::close(fd);
    if (!sent) {
        helper.Process->Kill();
        return false;
    }
    ++counts_.Started;
    helper.Job = pending.Id;
    helper.Key = KeyOf(pending.Job.Path, facts);
    helper.ThumbnailSide = side;
    helper.Cancelled = false;
    helper.PastDeadline = false;
    helper.Deadline.start(pending.Job.Urgent ? settings_.UrgentDeadline : settings_.AheadDeadline);
    return true;
}

void DecoderPool::OnReplied(Helper& helper, const decoding::Reply& reply, int pixels)
{
    const auto kind = helper.ThumbnailSide > 0 ? decoding::RequestKind::Thumbnail
                                               : decoding::RequestKind::Decode;
    const bool oversized = reply.Outcome == DecodeOutcome::Decoded && helper.ThumbnailSide > 0
        && (reply.Width > helper.ThumbnailSide || reply.Height > helper.ThumbnailSide);
    if (!helper.Job || reply.Id != *helper.Job || reply.Kind != kind || oversized) {
        // Not the job it was given: a helper that lies is not trusted again.
        if (pixels >= 0)
            ::close(pixels);
        helper.Process->Kill();
        return;
    }
    const JobId id = *helper.Job;
    const bool cancelled = helper.Cancelled;
    helper.Deadline.stop();
    helper.Grace.stop();
    helper.Job.reset();
    DecodeResult result;
    result.Outcome = reply.Outcome;
    result.Failure = reply.Failure;
    result.Key = helper.Key;
    if (reply.Outcome == DecodeOutcome::Decoded && !cancelled
        && !shared_pixels::MapInto(pixels, reply.Width, reply.Height, result.Picture)) {
        result.Outcome = DecodeOutcome::Failed;
        result.Failure = DecodeFailure::Broken;
    }
    result.Picture.SetStoredSize(QSize(reply.StoredWidth, reply.StoredHeight));
    if (pixels >= 0)
        ::close(pixels);
    if (!cancelled)
        Report(id, result);
    Dispatch();
}

void DecoderPool::OnEnded(Helper& helper)
{
    const bool wasReady = helper.Process == nullptr || helper.Process->WasReady();
    helper.Deadline.stop();
    helper.Grace.stop();
    if (helper.Job && !helper.Cancelled) {
        if (!helper.PastDeadline)
            ++counts_.Crashed;
        DecodeResult result;
        result.Failure = helper.PastDeadline ? DecodeFailure::TimedOut : DecodeFailure::Crashed;
        result.Key = helper.Key;
        const JobId id = *helper.Job;
        helper.Job.reset();
        Report(id, result);
    }
    helper.Job.reset();
    if (!wasReady)
        ++failedStarts_;
    // The old process object goes once its signal has been handled.
    if (helper.Process != nullptr)
        helper.Process.release()->deleteLater();
    if (failedStarts_ >= kFailedStartsAllowed) {
        FailAllQueued();
        return;
    }
    StartHelper(helper);
    Dispatch();
}

void DecoderPool::FailAllQueued()
{
    while (!queue_.empty()) {
        const JobId id = queue_.front().Id;
        queue_.pop_front();
        ReportLater(id, DecodeOutcome::Failed, DecodeFailure::Unavailable);
    }
}

void DecoderPool::Report(JobId id, DecodeResult& result)
{
    const auto thumbnail = std::find(thumbnailJobs_.begin(), thumbnailJobs_.end(), id);
    if (thumbnail != thumbnailJobs_.end()) {
        thumbnailJobs_.erase(thumbnail);
        if (thumbnailFinished_)
            thumbnailFinished_(id, result);
        return;
    }
    if (finished_)
        finished_(id, result);
}

void DecoderPool::ReportLater(JobId id, DecodeOutcome outcome, DecodeFailure failure)
{
    QTimer::singleShot(0, this, [this, id, outcome, failure] {
        DecodeResult result;
        result.Outcome = outcome;
        result.Failure = failure;
        Report(id, result);
    });
}

} // namespace vorn
