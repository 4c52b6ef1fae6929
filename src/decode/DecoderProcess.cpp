#include "DecoderProcess.h"

#include "NameAnswerer.h"
#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace vorn {

namespace {

// How often and how long an ended helper's exit is looked for; it takes microseconds.
constexpr std::chrono::milliseconds kExitPoll { 5 };
constexpr int kExitPolls = 200;

using Running = std::shared_ptr<const std::atomic<bool>>;

// Says once a reason why helpers do not start, when the exit status of one gives it.
void TellWhy(int status)
{
    static std::set<int> told;
    const char* why = WIFEXITED(status) ? decoding::ExitReason(WEXITSTATUS(status)) : nullptr;
    if (why != nullptr && told.insert(WEXITSTATUS(status)).second)
        std::fprintf(stderr, "vorn: the decoder helpers do not start: %s\n", why);
}

// A helper that ended is reaped as soon as the kernel has let it go and its answerer no
// longer uses its number, without the window ever blocking on it.
void ReapSoon(int pid, const std::shared_ptr<int>& status, const Running& answering)
{
    const bool free = answering == nullptr || !answering->load();
    if (!free || ::waitpid(pid, status.get(), WNOHANG) == 0) {
        QTimer::singleShot(20, [pid, status, answering] { ReapSoon(pid, status, answering); });
        return;
    }
    TellWhy(*status);
}

// Whether `fd` is a seccomp notification listener, as a helper's hello must carry.
bool IsNotificationListener(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    char target[64] = {};
    const ssize_t length = ::readlink(link.constData(), target, sizeof(target) - 1);
    return length > 0 && QByteArray(target, length) == "anon_inode:seccomp notify";
}

} // namespace

bool HelperOutputWanted()
{
    return qEnvironmentVariable("VORN_HELPER_OUTPUT") == QLatin1String("1");
}

DecoderProcess::DecoderProcess(const QString& program, const QStringList& arguments)
    : program_(program)
    , arguments_(arguments)
{
}

DecoderProcess::~DecoderProcess()
{
    notifier_.reset();
    const Running answering = answerer_ != nullptr ? answerer_->Running() : nullptr;
    answerer_.reset();
    // One that never said hello has no answerer.
    if (exiting_ > 0 && QCoreApplication::instance() != nullptr)
        ReapSoon(exiting_, exitStatus_, nullptr);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // The window may be going: the kernel ends the helper whether reaped or not.
        if (QCoreApplication::instance() != nullptr)
            ReapSoon(pid_, exitStatus_, answering);
    }
    if (socket_ >= 0)
        ::close(socket_);
}

bool DecoderProcess::Start()
{
    int ends[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        startError_ = errno;
        return false;
    }
    // Out of the way of descriptor 3, so that the helper's end becomes 3 by a real
    // duplicate, which drops close-on-exec.
    const int helperEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    if (helperEnd < 0) {
        startError_ = errno;
        ::close(ends[0]);
        return false;
    }

    const QByteArray program = EncodeFileName(program_);
    std::vector<QByteArray> words { program };
    for (const QString& argument : arguments_)
        words.push_back(EncodeFileName(argument));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, helperEnd, decoding::kHelperSocket);
    if (!HelperOutputWanted()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int spawned
        = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(helperEnd);
    if (spawned != 0) {
        startError_ = spawned;
        ::close(ends[0]);
        return false;
    }
    pid_ = pid;
    socket_ = ends[0];
    notifier_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    return true;
}

bool DecoderProcess::AnswersNames() const
{
    return answerer_ != nullptr && answerer_->Running()->load();
}

bool DecoderProcess::Send(const decoding::Request& request, int fd)
{
    if (!ready_)
        return false;
    // Offered before the helper hears of it, so that its first open finds it.
    if (answerer_ != nullptr && fd >= 0 && request.Kind != decoding::RequestKind::Cancel)
        answerer_->Offer(fd, decoding::PictureName(request.Extension));
    return decoding::SendRecord(socket_, &request, sizeof(request), fd);
}

void DecoderProcess::Kill()
{
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
    End();
}

void DecoderProcess::OnReadable()
{
    // Every record is as large as a reply; a hello is read into the same room.
    decoding::Reply reply;
    int fd = -1;
    if (!ready_) {
        decoding::Hello hello;
        if (!decoding::ReceiveHello(socket_, hello, fd)
            || (fd >= 0 && !IsNotificationListener(fd))) {
            if (fd >= 0)
                ::close(fd);
            Kill();
            return;
        }
        if (fd >= 0)
            answerer_ = std::make_unique<NameAnswerer>(fd, pid_);
        walls_ = hello.Walls;
        ready_ = true;
        Q_EMIT Ready();
        return;
    }
    if (!decoding::ReceiveReply(socket_, reply, fd)) {
        // A helper that has gone, or says what no helper says: it is not trusted again.
        Kill();
        return;
    }
    // The picture stands for nothing once its reply is here.
    if (answerer_ != nullptr)
        answerer_->Withdraw();
    Q_EMIT Replied(reply, fd);
}

void DecoderProcess::End()
{
    if (pid_ <= 0)
        return;
    // This may run within the notifier's own signal: it goes once that has returned.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    const Running answering = answerer_ != nullptr ? answerer_->Running() : nullptr;
    answerer_.reset();
    ::close(socket_);
    socket_ = -1;
    const int pid = std::exchange(pid_, 0);
    if (ready_) {
        ReapSoon(pid, exitStatus_, answering);
        Q_EMIT Ended();
        return;
    }
    // A helper that never said hello may have said why it cannot work in its exit code.
    // Its socket closes moments before the kernel lets it go, so it is awaited briefly.
    exiting_ = pid;
    AwaitExit(kExitPolls);
}

void DecoderProcess::AwaitExit(int polls)
{
    int status = 0;
    const int reaped = ::waitpid(exiting_, &status, WNOHANG);
    if (reaped == 0 && polls > 0) {
        QTimer::singleShot(kExitPoll, this, [this, polls] { AwaitExit(polls - 1); });
        return;
    }
    if (reaped == exiting_) {
        *exitStatus_ = status;
        TellWhy(status);
        if (WIFEXITED(status))
            exitCode_ = WEXITSTATUS(status);
    } else if (reaped == 0) {
        // Not gone within a second: taken as killed, as it was sent SIGKILL.
        ReapSoon(exiting_, exitStatus_, nullptr);
    }
    exiting_ = 0;
    Q_EMIT Ended();
}

} // namespace vorn
