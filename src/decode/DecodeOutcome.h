#pragma once

#include <atomic>
#include <cstdint>

namespace vorn {

// How decoding one picture ended.
enum class DecodeOutcome : std::uint32_t {
    Decoded = 0,
    Failed = 1, // damaged, truncated, too large, or not a picture
    Abandoned = 2, // given up half-way because nobody wants the picture any more
};

// Why a picture could not be shown: what the user is told.
enum class DecodeFailure : std::uint32_t {
    None = 0,
    Broken = 1, // damaged, truncated, or not what its name says
    TooLarge = 2, // more pixels, or more memory, than this machine allows a picture
    Unsupported = 3, // no decoder reads it
    TimedOut = 4, // its decoder took too long and was ended
    Crashed = 5, // its decoder crashed on it
    Unavailable = 6, // no decoder could be started at all
};
inline constexpr std::uint32_t kLastDecodeFailure = 6;

// Set from another thread to ask a decode under way to give up. Decoders look at it
// every few rows, so giving up takes well under a millisecond.
using AbandonFlag = std::atomic<bool>;

inline bool IsAbandoned(const AbandonFlag* flag)
{
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// Why the last decode on this thread failed, as far as the decoder that refused it
// knows: the limits note TooLarge where they refuse a picture.
void NoteDecodeFailure(DecodeFailure failure);
DecodeFailure TakeDecodeFailure();

} // namespace vorn
