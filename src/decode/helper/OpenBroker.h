#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>

namespace vorn {

// Answers, on a thread of its own, the file system calls that the confined helper's
// filter hands to user space (seccomp's user notification): the decoders and the
// plug-ins may open and stat one name, which stands for the picture the window sent,
// and nothing else. Opening that name gives a new descriptor of the picture file,
// read from its start; every other name does not exist for them. The broker itself
// opens nothing: it can only hand out the descriptor it was given.
class OpenBroker {
public:
    // `listener` is the filter's notification descriptor, which the broker owns.
    explicit OpenBroker(int listener);
    ~OpenBroker();
    OpenBroker(const OpenBroker&) = delete;
    OpenBroker& operator=(const OpenBroker&) = delete;

    // From now on `name` opens `fd` (which stays the caller's) until Withdraw.
    void Offer(int fd, const QByteArray& name);
    void Withdraw();

private:
    void Serve();
    long Answer(long syscall, const unsigned long long* args, int& error);
    bool IsOffered(const char* name) const;

    const int listener_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    QByteArray name_;
    std::thread thread_;
};

} // namespace vorn
