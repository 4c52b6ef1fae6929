#pragma once

#include <optional>

namespace vorn {

struct KeyRepeatFacts {
    bool detectable = false; // held keys come as presses with one release
    std::optional<unsigned> longestGap; // ms: the repeat delay, and a margin
};

// Asks the X server to send a held key as repeated presses with one release when it
// is let go, instead of release-press pairs that the toolkit must tell from real ones
// by timing, and reads how long the keyboard waits before it repeats. Nothing
// elsewhere (not X11, no XKB), where the toolkit's own guess stays.
KeyRepeatFacts UseDetectableAutoRepeat();

} // namespace vorn
