#include "DecoderPool.h"

#include "DecoderProcess.h"
#include "SharedPixels.h"
#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr int kNiceAhead = 2;

// Exit codes by which a program that cannot run says so: a helper that was never run
// (a wrapper's shell could not find or execute it) or does not understand how it is
// started will not start the next time either.
bool SaysItCannotRun(int exitCode)
{
    constexpr int kShellCannotExecute = 126;
    constexpr int kShellNotFound = 127;
    return exitCode == decoding::kExitUsage || exitCode == kShellCannotExecute
        || exitCode == kShellNotFound;
}

// What keeps a helper from being spawned for a moment only: too many processes, open
// files or too little memory, or its program being replaced just now. Any other error
// (no such program, not executable) stays so.
bool IsMomentary(int spawnError)
{
    return spawnError == EAGAIN || spawnError == ENOMEM || spawnError == EMFILE
        || spawnError == ENFILE || spawnError == ETXTBSY;
}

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
    Pending Work; // the job under way, to be tried again when the helper ends under it
    std::optional<PictureKey> Key;
    int ThumbnailSide = 0; // of the job under way
    bool Cancelled = false;
    bool PastDeadline = false;
    QTimer Deadline;
    QTimer Grace;
    QTimer Hello;
};

DecoderPool::DecoderPool(Settings settings)
    : settings_(std::move(settings))
    , retry_(new QTimer(this))
{
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] {
        StartWaitingHelpers(false);
        Dispatch();
    });
    for (int i = 0; i < settings_.UrgentHelpers + settings_.AheadHelpers; ++i) {
        auto helper = std::make_unique<Helper>();
        helper->Urgent = i < settings_.UrgentHelpers;
        for (QTimer* timer : { &helper->Deadline, &helper->Grace, &helper->Hello })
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
        connect(&helper->Hello, &QTimer::timeout, this, [raw] {
            if (raw->Process != nullptr && !raw->Process->WasReady())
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
    if (refusal_)
        return;
    // The helpers share the memory free between them.
    QStringList arguments { QStringLiteral("--parent"), QString::number(::getpid()),
        QStringLiteral("--helpers"), QString::number(helpers_.size()) };
    if (!helper.Urgent)
        arguments << QStringLiteral("--nice") << QString::number(kNiceAhead);
    for (const auto& [library, extensions] : settings_.Plugins)
        arguments << QStringLiteral("--plugin") << library << extensions.join(QLatin1Char(','));
    helper.Process = std::make_unique<DecoderProcess>(settings_.Program, arguments);
    Helper* raw = &helper;
    connect(helper.Process.get(), &DecoderProcess::Ready, this, [this, raw] {
        raw->Hello.stop();
        // Helpers start again: those waiting for the back-off need not wait any more.
        failedRounds_ = 0;
        retry_->stop();
        StartWaitingHelpers(false);
        Dispatch();
    });
    connect(helper.Process.get(), &DecoderProcess::Replied, this,
        [this, raw](const decoding::Reply& reply, int pixels) { OnReplied(*raw, reply, pixels); });
    connect(
        helper.Process.get(), &DecoderProcess::Ended, this, [this, raw] { OnEnded(*raw); },
        Qt::QueuedConnection);
    if (helper.Process->Start()) {
        helper.Hello.start(settings_.HelloDeadline);
    } else {
        const int error = helper.Process->StartError();
        helper.Process.reset();
        if (IsMomentary(error)) {
            ++counts_.FailedStarts;
            OnFailedStart();
        } else {
            Refuse(HelperRefusal::CannotRun);
        }
    }
}

void DecoderPool::StartWaitingHelpers(bool urgentOnly)
{
    for (auto& helper : helpers_) {
        if (helper->Process == nullptr && (helper->Urgent || !urgentOnly))
            StartHelper(*helper);
    }
}

DecoderPool::JobId DecoderPool::Submit(const DecodeJob& job)
{
    const JobId id = nextId_++;
    queue_.push_back(Pending { id, job, false, std::nullopt });
    if (job.ThumbnailSide > 0)
        thumbnailJobs_.push_back(id);
    // The user waits for this one: helpers waiting for their back-off start now, as
    // whatever ended them may be over (this is the user's next step).
    if (job.Urgent)
        StartWaitingHelpers(true);
    if (Starved(job.Urgent))
        FailStarvedJobs();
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
        Pending pending = *best;
        queue_.erase(best);
        switch (Begin(*helper, pending)) {
        case Begun::Yes: break;
        case Begun::FileRefused:
            ReportLater(pending.Id, DecodeOutcome::Failed, DecodeFailure::Broken);
            break;
        case Begun::HelperGone:
            // Its helper ended as the job was handed over: that says nothing of the
            // picture, and another helper takes it.
            queue_.push_front(std::move(pending));
            break;
        }
    }
}

DecoderPool::Begun DecoderPool::Begin(Helper& helper, Pending& pending)
{
    // Opened here and handed over: the helper can open nothing itself. Not blocking,
    // so that a pipe named like a picture cannot hold the window.
    const int fd = ::open(
        EncodeFileName(pending.Job.Path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return Begun::FileRefused;
    struct stat facts { };
    const std::optional<QByteArray> extension = decoding::ExtensionOf(pending.Job.Path);
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || !extension) {
        ::close(fd);
        return Begun::FileRefused;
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
            return Begun::FileRefused;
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
        return Begun::HelperGone;
    }
    ++counts_.Started;
    helper.Job = pending.Id;
    helper.Key = KeyOf(pending.Job.Path, facts);
    helper.ThumbnailSide = side;
    helper.Cancelled = false;
    helper.PastDeadline = false;
    // A job tried again has only what its first try left of its time: a picture that
    // hangs the helper it is retried in costs the user one deadline, not two.
    const auto now = std::chrono::steady_clock::now();
    if (!pending.GiveUpAt)
        pending.GiveUpAt
            = now + (pending.Job.Urgent ? settings_.UrgentDeadline : settings_.AheadDeadline);
    helper.Deadline.start(std::max(std::chrono::milliseconds(0),
        std::chrono::duration_cast<std::chrono::milliseconds>(*pending.GiveUpAt - now)));
    helper.Work = pending;
    return Begun::Yes;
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
    const std::optional<int> exitCode
        = helper.Process != nullptr ? helper.Process->ExitCode() : std::nullopt;
    helper.Deadline.stop();
    helper.Grace.stop();
    helper.Hello.stop();
    if (helper.Job && !helper.Cancelled) {
        if (!helper.PastDeadline)
            ++counts_.Crashed;
        Pending work = std::move(helper.Work);
        const bool timeLeft = work.GiveUpAt && std::chrono::steady_clock::now() < *work.GiveUpAt;
        if (!helper.PastDeadline && !work.Retry && timeLeft) {
            // Helpers are also ended from outside (the OOM killer, a user's kill): the
            // picture is blamed only when it ends a second helper too.
            work.Retry = true;
            ++counts_.Retried;
            queue_.push_front(std::move(work));
        } else {
            DecodeResult result;
            result.Failure = helper.PastDeadline ? DecodeFailure::TimedOut : DecodeFailure::Crashed;
            result.Key = helper.Key;
            Report(work.Id, result);
        }
    }
    helper.Job.reset();
    // The old process object goes once its signal has been handled.
    if (helper.Process != nullptr)
        helper.Process.release()->deleteLater();
    if (wasReady) {
        StartHelper(helper);
    } else if (exitCode == decoding::kExitNotConfined
        || exitCode == decoding::kExitForeignThreads) {
        // A helper beside a thread it does not know cannot be confined safely either.
        Refuse(HelperRefusal::NotConfined);
    } else if (exitCode && SaysItCannotRun(*exitCode)) {
        Refuse(HelperRefusal::CannotRun);
    } else {
        ++counts_.FailedStarts;
        OnFailedStart();
    }
    FailStarvedJobs(); // this may have been the last helper of its kind
    Dispatch();
}

void DecoderPool::OnFailedStart()
{
    // The helpers started together fail together (an OOM killer, a memory shortage):
    // one round, however many of them end while its back-off runs.
    if (!retry_->isActive()) {
        ++failedRounds_;
        const auto& retries = settings_.StartRetries;
        if (failedRounds_ <= retries.size())
            retry_->start(retries[failedRounds_ - 1]);
    }
    FailStarvedJobs();
}

void DecoderPool::Refuse(HelperRefusal why)
{
    if (refusal_)
        return;
    refusal_ = why;
    retry_->stop();
    FailStarvedJobs();
    QTimer::singleShot(0, this, [this, why] {
        if (refused_)
            refused_(why);
    });
}

bool DecoderPool::Starved(bool urgent) const
{
    const bool running
        = std::any_of(helpers_.begin(), helpers_.end(), [urgent](const auto& helper) {
              return helper->Urgent == urgent && helper->Process != nullptr;
          });
    // Jobs wait for helpers through the first back-off, which is short; beyond it the
    // user is told, and the next step tries again.
    return !running && (refusal_ || failedRounds_ > 1 || !retry_->isActive());
}

void DecoderPool::FailStarvedJobs()
{
    const bool urgentStarved = Starved(true);
    const bool aheadStarved = Starved(false);
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->Job.Urgent ? urgentStarved : aheadStarved) {
            ReportLater(it->Id, DecodeOutcome::Failed, DecodeFailure::Unavailable);
            it = queue_.erase(it);
        } else {
            ++it;
        }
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
