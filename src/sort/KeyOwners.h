#pragma once

#include <QHash>

#include <optional>

namespace vorn {

// Which window each key that is down went down in, so that a held key is one press
// however the system reports it, and belongs to the window that saw it go down.
//
// Where the X server sends a held key as presses only (detectable auto-repeat), the
// toolkit cannot tell those presses from new ones; where it sends release-press pairs,
// the toolkit guesses from what is already queued and can guess wrong when the machine
// is busy. Either way a press of a key that is already down is a repeat.
//
// A release can go unseen: the window it went down in closed on the press, and the
// keyboard went elsewhere before the key came up. A held key repeats at least every
// repeat delay, so a press that comes longer after the key's last one is a new press.
// Times are the input events' own (milliseconds, wrapping).
//
// Windows are named by an opaque id (the caller's pointer), keys by the hardware code
// where there is one.
class KeyOwners {
public:
    using WindowId = const void*;

    struct Verdict {
        bool deliver = true; // false: the key belongs to another window
        bool repeat = false; // a repeat of a key already down here
    };

    // A press arriving at `window` at `time`; `toolkitRepeat` is what the toolkit made
    // of it.
    Verdict Press(quint32 key, WindowId window, bool toolkitRepeat, quint32 time);

    // A release arriving at `window`. A toolkit repeat is the release half of a
    // release-press pair: the key stays down.
    Verdict Release(quint32 key, WindowId window, bool toolkitRepeat, quint32 time);

    // The keyboard went elsewhere: what was down may be let go unseen.
    void Forget() { keys_.clear(); }

    // The longest a held key goes without a repeat: the system's repeat delay and
    // then some. Until told, a generous default.
    void SetLongestRepeatGap(quint32 ms) { longestGap_ = ms; }

private:
    struct Down {
        WindowId window;
        quint32 last; // the time of its last press or repeat
    };

    QHash<quint32, Down> keys_;
    quint32 longestGap_ = 1000;
};

} // namespace vorn
