/*
 * Answers file system calls that the kernel holds back from the helper's decoding, using one
 * offered descriptor and name. A detached thread takes one call at a time from the listener,
 * compares its path with the offered name, and either acts on the descriptor or replies with an
 * error. A mutex keeps the offer from changing during an answer. Callers and broker share one
 * process, so a pointer or descriptor number means the same to both.
 */
#include "OpenBroker.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <seccomp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vorn {

OpenBroker::OpenBroker(int listener)
    : listener_(listener)
{
    // Started in the body, once the mutex and the offer are initialised, since the thread may use
    // them at once.
    thread_ = std::thread([this] { Serve(); });
    // It blocks in the kernel for as long as the helper lives; the helper's exit ends it.
    thread_.detach();
}

OpenBroker::~OpenBroker() = default;

void OpenBroker::Offer(int fd, const QByteArray& name)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    name_ = name;
}

void OpenBroker::Withdraw()
{
    // Waits for an answer in progress. The caller must withdraw before closing the descriptor, or
    // the name could open whatever file reuses its number.
    const std::lock_guard<std::mutex> lock(mutex_);
    fd_ = -1;
    name_.clear();
}

bool OpenBroker::IsOffered(const char* name) const
{
    // The name lies in this very process, written by the thread that made the call;
    // it is compared no further than the offered name's end.
    if (name == nullptr || fd_ < 0)
        return false;
    // The terminator is compared too: against an offered "a.jpg", "a.jpgx" fails at index 5, and
    // "a.j" fails at its own terminator, before anything past it is read.
    for (qsizetype i = 0; i <= name_.size(); ++i) {
        const char expected = i < name_.size() ? name_.at(i) : '\0';
        if (name[i] != expected)
            return false;
    }
    return true;
}

long OpenBroker::Answer(long syscall, const unsigned long long* args, int& error)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    error = 0;
    auto nameAt = [&](int index) { return reinterpret_cast<const char*>(args[index]); };
    auto reopen = [&](unsigned long long flags) -> long {
        constexpr unsigned long long kForbidden = O_CREAT | O_TRUNC | O_PATH | O_DIRECTORY;
        if ((flags & O_ACCMODE) != O_RDONLY || (flags & kForbidden) != 0) {
            error = EACCES;
            return -1;
        }
        // The caller gets a descriptor of its own to close; the offered one stays open for the
        // next call.
        const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            error = errno;
            return -1;
        }
        // A duplicate shares the file's position: each opening reads from the start.
        ::lseek(copy, 0, SEEK_SET);
        return copy;
    };
    auto describe = [&](void* facts) -> long {
        if (::fstat(fd_, static_cast<struct stat*>(facts)) != 0) {
            error = errno;
            return -1;
        }
        return 0;
    };
    switch (syscall) {
    case SYS_open:
        if (IsOffered(nameAt(0)))
            return reopen(args[1]);
        break;
    case SYS_openat:
        if (IsOffered(nameAt(1)))
            return reopen(args[2]);
        break;
    case SYS_stat:
    case SYS_lstat:
        if (IsOffered(nameAt(0)))
            return describe(reinterpret_cast<void*>(args[1]));
        break;
    case SYS_newfstatat:
        if (IsOffered(nameAt(1)))
            return describe(reinterpret_cast<void*>(args[2]));
        break;
    case SYS_statx:
        if (IsOffered(nameAt(1))) {
            // An empty path with AT_EMPTY_PATH passes the filter directly. A call by name from
            // this thread would be handed back to this same thread and never be answered.
            if (::statx(fd_, "", AT_EMPTY_PATH, unsigned(args[3]),
                    reinterpret_cast<struct statx*>(args[4]))
                != 0) {
                error = errno;
                return -1;
            }
            return 0;
        }
        break;
    case SYS_access:
        if (IsOffered(nameAt(0)))
            return 0;
        break;
    case SYS_faccessat:
    case SYS_faccessat2:
        if (IsOffered(nameAt(1)))
            return 0;
        break;
    default: break;
    }
    error = ENOENT;
    return -1;
}

void OpenBroker::Serve()
{
    seccomp_notif* request = nullptr;
    seccomp_notif_resp* response = nullptr;
    if (seccomp_notify_alloc(&request, &response) != 0)
        return;
    for (;;) {
        std::memset(request, 0, sizeof(*request));
        const int received = seccomp_notify_receive(listener_, request);
        if (received == -EINTR || received == -ENOENT)
            continue; // interrupted, or the calling thread went away meanwhile
        if (received != 0)
            break;
        std::memset(response, 0, sizeof(*response));
        response->id = request->id;
        int error = 0;
        response->val = Answer(request->data.nr, request->data.args, error);
        // The kernel takes a negative errno here, so ENOENT goes out as -ENOENT.
        response->error = error == 0 ? 0 : -error;
        if (error != 0)
            response->val = 0;
        seccomp_notify_respond(listener_, response);
    }
    seccomp_notify_free(request, response);
}

} // namespace vorn
