#include "TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vorn {

namespace {

// The pipe, made once and kept for the process: a handler still running on another
// thread as the object goes must never write into a descriptor that has been closed
// and perhaps reused for a file.
std::atomic<int> signalReadEnd { -1 };
std::atomic<int> signalWriteEnd { -1 };
static_assert(std::atomic<int>::is_always_lock_free);

bool MakePipe()
{
    if (signalReadEnd.load() >= 0)
        return true;
    int ends[2] = { -1, -1 };
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    signalWriteEnd.store(ends[1]);
    signalReadEnd.store(ends[0]);
    return true;
}

extern "C" void WriteSignalNumber(int signal)
{
    // The interrupted code may be looking at errno.
    const int saved = errno;
    const int fd = signalWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto number = static_cast<unsigned char>(signal);
        // A full pipe already holds enough to wake the loop.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::initializer_list<int> signals, QObject* parent)
    : QObject(parent)
{
    if (!MakePipe())
        return;
    // What an earlier object left unread was its own.
    unsigned char stale[64];
    while (::read(signalReadEnd.load(), stale, sizeof stale) > 0) { }
    notifier_ = new QSocketNotifier(qintptr(signalReadEnd.load()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);
    for (const int signal : signals) {
        struct sigaction action { };
        action.sa_handler = WriteSignalNumber;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls go on, so that no read or write of the program's
        // fails with EINTR because of this.
        action.sa_flags = SA_RESTART;
        struct sigaction before { };
        if (::sigaction(signal, &action, &before) == 0)
            previous_.emplace_back(signal, before);
    }
}

TerminationSignals::~TerminationSignals()
{
    for (const auto& [signal, before] : previous_)
        ::sigaction(signal, &before, nullptr);
}

void TerminationSignals::ReadPipe()
{
    unsigned char numbers[64];
    for (;;) {
        const ssize_t got = ::read(signalReadEnd.load(), numbers, sizeof numbers);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            Q_EMIT Received(int(numbers[i]));
    }
}

} // namespace vorn
