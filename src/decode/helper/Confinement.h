#pragma once

#include <cstddef>
#include <optional>

namespace vorn {

// What a decoder helper may use once it has loaded what it needs.
struct ConfinementLimits {
    std::size_t AddressSpaceBytes = 0; // 0: no limit of our own
    int CpuSeconds = 0; // over the helper's life; 0: no limit of our own
};

// The limits for one of `helpers` helpers on this machine: together they stay within
// the memory free now, but each keeps room for the largest picture the program shows.
ConfinementLimits LimitsForThisMachine(int helpers);

// How the process was confined.
struct Confinement {
    // The filter's notification descriptor, for the window to answer opening and
    // stat-ing by name; -1 when this kernel cannot hand those calls over (they then
    // simply fail). The caller passes it on and closes it: no thread of a confined
    // process may answer them.
    int Listener = -1;
    // The Landlock ABI whose file-system rights were all taken away; 0 where the
    // kernel has no Landlock and the filter is the only wall.
    int LandlockAbi = 0;
};

// Confines the calling process, and every thread it has, for good: resource limits, no
// new privileges, no core files, a Landlock domain that allows no file-system access
// at all, and a system-call filter that leaves only what decoding needs (reading and
// mapping descriptors it holds, memory, threads, its own socket, exit). Nothing when the
// process could not be confined, in which case it must decode nothing.
std::optional<Confinement> Confine(const ConfinementLimits& limits);

} // namespace vorn
