#pragma once

#include <QByteArray>

#include <atomic>
#include <memory>
#include <sys/types.h>

namespace vorn {

// Answers, in the window's process and on a thread of its own, the calls by name that
// a confined helper's filter hands over (seccomp's user notification): the decoders
// and plug-ins in the helper may open and stat one name, which stands for the picture
// the window sent, and nothing else exists for them. An open of that name gets a new
// read-only descriptor of the picture, which the window opened itself; no name the
// helper wrote is ever opened, and no call is let through to the kernel
// (SECCOMP_USER_NOTIF_FLAG_CONTINUE is never used).
//
// The helper can neither answer for itself (its filter refuses every ioctl, and it
// holds no listener once it has said hello) nor hold up the window: the thread works
// without blocking on the helper, answers a bounded number of calls per picture, and
// is never waited for. A helper that floods it with calls is killed.
class NameAnswerer {
public:
    // Takes over `listener`, the notification descriptor of the filter of helper `pid`,
    // a child of this process that must not be reaped while Running() says true (the
    // thread reads its memory and may kill it by that number).
    NameAnswerer(int listener, pid_t pid);
    ~NameAnswerer(); // tells the thread to stop, and does not wait for it
    NameAnswerer(const NameAnswerer&) = delete;
    NameAnswerer& operator=(const NameAnswerer&) = delete;

    // From now on `name` stands for the picture `fd` (duplicated; the caller keeps its
    // own), until Withdraw or the next offer.
    void Offer(int fd, const QByteArray& name);
    void Withdraw();

    // Calls by name answered per offer: a helper that makes more is killed, at no cost
    // to the window.
    static constexpr int kAnswersPerPicture = 20000;

    // Whether the thread still runs; false for good once the helper has gone, has
    // flooded it, or this object has gone.
    std::shared_ptr<const std::atomic<bool>> Running() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vorn
