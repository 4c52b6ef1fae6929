#pragma once

#include <atomic>

namespace vorn {

// How decoding one picture ended.
enum class DecodeOutcome {
    Decoded,
    Failed, // damaged, truncated, too large, or not a picture
    Abandoned, // given up half-way because nobody wants the picture any more
};

// Set from another thread to ask a decode under way to give up. Decoders look at it
// every few rows, so giving up takes well under a millisecond.
using AbandonFlag = std::atomic<bool>;

inline bool IsAbandoned(const AbandonFlag* flag)
{
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

} // namespace vorn
