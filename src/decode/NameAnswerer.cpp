#include "NameAnswerer.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/seccomp.h>
#include <mutex>
#include <poll.h>
#include <seccomp.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace vorn {

namespace {

// The picture on offer: the window's own descriptor of it and the name standing for it.
struct Picture {
    int Fd = -1;
    QByteArray Name;
    ~Picture()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

} // namespace

struct NameAnswerer::State {
    int Listener = -1;
    int Wake = -1; // an eventfd: written when the answerer is to stop
    pid_t Pid = 0;
    std::shared_ptr<std::atomic<bool>> Running = std::make_shared<std::atomic<bool>>(true);

    std::mutex Mutex; // guards Offered and Answered
    std::shared_ptr<const Picture> Offered;
    int Answered = 0; // calls answered since the last offer

    // What Open returns when handing over the descriptor has answered the call too.
    static constexpr long kHandedOver = -(1L << 20);

    // How this kernel takes a descriptor into the helper; learnt at the first open.
    enum class AddFd { Send, ThenRespond, None } Adding = AddFd::Send;

    ~State()
    {
        ::close(Listener);
        ::close(Wake);
    }

    void Serve();
    void Answer(const seccomp_notif& call, seccomp_notif_resp& response);
    bool Names(std::uint64_t address, const QByteArray& name) const;
    long Open(const seccomp_notif& call, const Picture& picture, unsigned long long flags);
    long Describe(const Picture& picture, std::uint64_t address, const seccomp_notif& call);
};

NameAnswerer::NameAnswerer(int listener, pid_t pid)
    : state_(std::make_shared<State>())
{
    state_->Listener = listener;
    state_->Pid = pid;
    state_->Wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->Wake < 0) {
        *state_->Running = false;
        return;
    }
    // The thread holds the state: it may outlive this object by a moment, and the
    // window never waits for it (a helper's memory it reads could be slow to fault in).
    std::thread([state = state_] { state->Serve(); }).detach();
}

NameAnswerer::~NameAnswerer()
{
    if (state_->Wake >= 0) {
        const std::uint64_t one = 1;
        (void)::write(state_->Wake, &one, sizeof(one));
    }
}

void NameAnswerer::Offer(int fd, const QByteArray& name)
{
    auto picture = std::make_shared<Picture>();
    picture->Fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    picture->Name = name;
    const std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->Offered = picture->Fd >= 0 ? std::move(picture) : nullptr;
    state_->Answered = 0;
}

void NameAnswerer::Withdraw()
{
    const std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->Offered.reset();
}

std::shared_ptr<const std::atomic<bool>> NameAnswerer::Running() const
{
    return state_->Running;
}

void NameAnswerer::State::Serve()
{
    seccomp_notif* call = nullptr;
    seccomp_notif_resp* response = nullptr;
    if (seccomp_notify_alloc(&call, &response) != 0) {
        *Running = false;
        return;
    }
    for (;;) {
        pollfd waiting[2] = { { Listener, POLLIN, 0 }, { Wake, POLLIN, 0 } };
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waiting[1].revents != 0)
            break; // the window is done with this helper
        // POLLHUP: no thread of the helper is left to call.
        if ((waiting[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            break;
        if ((waiting[0].revents & POLLIN) == 0)
            continue;
        std::memset(call, 0, sizeof(*call));
        // Does not block: a call is waiting, and one whose thread has gone meanwhile
        // comes back as ENOENT.
        const int received = seccomp_notify_receive(Listener, call);
        if (received == -EINTR || received == -ENOENT)
            continue;
        if (received != 0)
            break;
        bool flood = false;
        {
            const std::lock_guard<std::mutex> lock(Mutex);
            flood = ++Answered > kAnswersPerPicture;
        }
        if (flood) {
            // Not decoding but keeping the window busy: it ends, and its picture fails
            // as a crash. The helper is not reaped before this thread is done, so the
            // number is still its own.
            ::kill(Pid, SIGKILL);
            break;
        }
        std::memset(response, 0, sizeof(*response));
        response->id = call->id;
        Answer(*call, *response);
        if (response->id != 0)
            (void)seccomp_notify_respond(Listener, response);
    }
    seccomp_notify_free(call, response);
    // The helper's number is not used from here on. Closing the listener (as the state
    // goes) fails every later call by name of the helper, should it still run.
    *Running = false;
}

bool NameAnswerer::State::Names(std::uint64_t address, const QByteArray& name) const
{
    // Read from the helper's memory: exactly the offered name and its terminator. A
    // shorter read (the name ends in unmapped memory) cannot be that name. Fails safe:
    // where the kernel does not let the window read it (Yama's ptrace_scope 2 or 3, a
    // helper that made itself undumpable), no name is the picture's.
    const std::size_t length = std::size_t(name.size()) + 1;
    if (address == 0 || length > 256)
        return false;
    char read[256];
    iovec local { read, length };
    // An address in the helper, never used as one here.
    iovec remote { reinterpret_cast<void*>(address), length }; // NOLINT(performance-no-int-to-ptr)
    if (::process_vm_readv(Pid, &local, 1, &remote, 1, 0) != ssize_t(length))
        return false;
    return std::memcmp(read, name.constData(), length) == 0;
}

long NameAnswerer::State::Open(
    const seccomp_notif& call, const Picture& picture, unsigned long long flags)
{
    constexpr unsigned long long kForbidden = O_CREAT | O_TRUNC | O_PATH | O_DIRECTORY | O_TMPFILE;
    if ((flags & O_ACCMODE) != O_RDONLY || (flags & kForbidden) != 0)
        return -EACCES;
    // A descriptor of its own, with its own position: the window's descriptor opened
    // again through /proc, which names that very file, never a path anyone can change.
    const QByteArray own = "/proc/self/fd/" + QByteArray::number(picture.Fd);
    int fd = ::open(own.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat opened { };
    struct stat offered { };
    if (fd >= 0
        && (::fstat(fd, &opened) != 0 || ::fstat(picture.Fd, &offered) != 0
            || opened.st_ino != offered.st_ino || opened.st_dev != offered.st_dev)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Without /proc: a duplicate, which shares its position with every other
        // opening, each read from the start.
        fd = ::fcntl(picture.Fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return -EMFILE;
        ::lseek(fd, 0, SEEK_SET);
    }
    seccomp_notif_addfd adding {};
    adding.id = call.id;
    adding.srcfd = std::uint32_t(fd);
    adding.newfd_flags = (flags & O_CLOEXEC) != 0 ? O_CLOEXEC : 0;
    long result = -ENOENT;
    if (Adding == AddFd::Send) {
        // The descriptor goes in and the call returns it, in one step (Linux 5.14).
        adding.flags = SECCOMP_ADDFD_FLAG_SEND;
        const int sent = ::ioctl(Listener, SECCOMP_IOCTL_NOTIF_ADDFD, &adding);
        if (sent >= 0) {
            ::close(fd);
            return kHandedOver;
        }
        if (errno == EINVAL || errno == ENOTTY)
            Adding = AddFd::ThenRespond;
        else
            result = -errno;
    }
    if (Adding == AddFd::ThenRespond) {
        // Linux 5.9 to 5.13: the descriptor goes in, then the answer names it.
        adding.flags = 0;
        const int remote = ::ioctl(Listener, SECCOMP_IOCTL_NOTIF_ADDFD, &adding);
        if (remote >= 0)
            result = remote;
        else if (errno == EINVAL || errno == ENOTTY)
            Adding = AddFd::None; // older still: the picture cannot be opened by name
    }
    ::close(fd);
    return result;
}

long NameAnswerer::State::Describe(
    const Picture& picture, std::uint64_t address, const seccomp_notif& call)
{
    // The facts of the window's descriptor, written where the helper asked for them.
    union {
        struct stat plain;
        struct statx extended;
    } facts {};
    std::size_t size = sizeof(facts.plain);
    if (call.data.nr == SYS_statx) {
        size = sizeof(facts.extended);
        if (::statx(picture.Fd, "", AT_EMPTY_PATH, unsigned(call.data.args[3]), &facts.extended)
            != 0)
            return -errno;
    } else if (::fstat(picture.Fd, &facts.plain) != 0) {
        return -errno;
    }
    iovec local { &facts, size };
    iovec remote { reinterpret_cast<void*>(address), size }; // NOLINT(performance-no-int-to-ptr)
    if (::process_vm_writev(Pid, &local, 1, &remote, 1, 0) != ssize_t(size))
        return -EFAULT;
    return 0;
}

void NameAnswerer::State::Answer(const seccomp_notif& call, seccomp_notif_resp& response)
{
    std::shared_ptr<const Picture> picture;
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        picture = Offered;
    }
    const auto* args = call.data.args;
    // Which argument names the file, and what the call asks.
    enum class Asks { Open, Facts, Access, Nothing } asks = Asks::Nothing;
    int nameArgument = 0;
    unsigned long long detail = 0; // open's flags, access's mode
    std::uint64_t facts = 0; // where the facts go
    switch (call.data.nr) {
#ifdef SYS_open
    case SYS_open: asks = Asks::Open, detail = args[1]; break;
    case SYS_stat:
    case SYS_lstat: asks = Asks::Facts, facts = args[1]; break;
    case SYS_access: asks = Asks::Access, detail = args[1]; break;
#endif
    case SYS_openat: asks = Asks::Open, nameArgument = 1, detail = args[2]; break;
    case SYS_newfstatat: asks = Asks::Facts, nameArgument = 1, facts = args[2]; break;
    case SYS_statx: asks = Asks::Facts, nameArgument = 1, facts = args[4]; break;
    case SYS_faccessat:
    case SYS_faccessat2: asks = Asks::Access, nameArgument = 1, detail = args[2]; break;
    default: break;
    }
    // Every name but the offered one, from any other architecture's calls too, does
    // not exist. The name is read once and may change right after (another thread of
    // the helper can rewrite it): that widens nothing, as the only thing ever handed
    // over is the picture the helper was sent already, opened by the window.
    const bool offered = asks != Asks::Nothing && picture != nullptr
        && call.data.arch == seccomp_arch_native()
        && Names(args[nameArgument], picture->Name)
        // The caller may have gone while its memory was read.
        && seccomp_notify_id_valid(Listener, call.id) == 0;
    long result = -ENOENT;
    if (offered) {
        switch (asks) {
        case Asks::Open:
            result = Open(call, *picture, detail);
            if (result == kHandedOver) {
                response.id = 0; // nothing more to answer
                return;
            }
            break;
        case Asks::Facts: result = Describe(*picture, facts, call); break;
        case Asks::Access: result = (detail & (W_OK | X_OK)) != 0 ? -EACCES : 0; break;
        case Asks::Nothing: break;
        }
    }
    response.val = result < 0 ? 0 : result;
    response.error = result < 0 ? int(result) : 0;
    response.flags = 0; // never SECCOMP_USER_NOTIF_FLAG_CONTINUE
}

} // namespace vorn
