#pragma once

#include <cstddef>

namespace vorn {

// What a decoder helper may use once it has loaded what it needs.
struct ConfinementLimits {
    std::size_t AddressSpaceBytes = 0; // 0: no limit of our own
    int CpuSeconds = 0; // over the helper's life; 0: no limit of our own
};

// The limits for this machine: room for the largest picture the program shows, its
// decoder's copy and the file's bytes, and never more than most of the memory free.
ConfinementLimits LimitsForThisMachine();

// Confines the calling process for good: resource limits, no new privileges, no core
// files, and a system-call filter that leaves only what decoding needs (reading and
// mapping descriptors it holds, memory, threads, its own socket, exit). Opening and
// stat-ing by name are handed to the returned listener (see OpenBroker); -1 there
// means this kernel cannot hand them over and they simply fail. False when the
// process could not be confined, in which case it must decode nothing.
bool Confine(const ConfinementLimits& limits, int& openListener);

} // namespace vorn
