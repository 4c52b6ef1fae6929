#include "DecoderProcess.h"

#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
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

// A helper that was killed is reaped as soon as the kernel has let it go, without the
// window ever blocking on it.
void ReapSoon(int pid)
{
    if (::waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    QTimer::singleShot(20, [pid] { ReapSoon(pid); });
}

} // namespace

DecoderProcess::DecoderProcess(const QString& program, const QStringList& arguments)
    : program_(program)
    , arguments_(arguments)
{
}

DecoderProcess::~DecoderProcess()
{
    notifier_.reset();
    if (exiting_ > 0 && QCoreApplication::instance() != nullptr)
        ReapSoon(exiting_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // The window is going: the kernel ends the helper whether reaped or not.
        if (::waitpid(pid_, nullptr, WNOHANG) == 0 && QCoreApplication::instance() != nullptr)
            ReapSoon(pid_);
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

bool DecoderProcess::Send(const decoding::Request& request, int fd)
{
    return ready_ && decoding::SendRecord(socket_, &request, sizeof(request), fd);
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
        if (!decoding::ReceiveRecord(socket_, &hello, sizeof(hello), fd)
            || hello.Magic != decoding::kHelloMagic || fd >= 0) {
            if (fd >= 0)
                ::close(fd);
            Kill();
            return;
        }
        ready_ = true;
        Q_EMIT Ready();
        return;
    }
    if (!decoding::ReceiveReply(socket_, reply, fd)) {
        // A helper that has gone, or says what no helper says: it is not trusted again.
        Kill();
        return;
    }
    Q_EMIT Replied(reply, fd);
}

void DecoderProcess::End()
{
    if (pid_ <= 0)
        return;
    // This may run within the notifier's own signal: it goes once that has returned.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
    ::close(socket_);
    socket_ = -1;
    const int pid = std::exchange(pid_, 0);
    if (ready_) {
        ReapSoon(pid);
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
    if (reaped == exiting_ && WIFEXITED(status))
        exitCode_ = WEXITSTATUS(status);
    else if (reaped == 0)
        ReapSoon(exiting_); // not gone within a second: taken as killed, as it was sent SIGKILL
    exiting_ = 0;
    Q_EMIT Ended();
}

} // namespace vorn
