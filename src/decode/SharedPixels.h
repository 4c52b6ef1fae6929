#pragma once

#include "BackBuffer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace vorn {

// Pixels that travel between processes in memory files (memfd). The decoder helper
// decodes into one and seals it; the window maps it and shows the picture from that
// memory, so the pixels are never copied on the way.
namespace shared_pixels {

// The seals a memory file must carry before the window maps it: it can no longer
// shrink (which would turn a read into SIGBUS), grow or change, and the seals stay.
inline constexpr int kRequiredSeals = 0x0001 /*F_SEAL_SEAL*/ | 0x0002 /*F_SEAL_SHRINK*/
    | 0x0004 /*F_SEAL_GROW*/ | 0x0008 /*F_SEAL_WRITE*/;

// Maps the sealed memory file `fd` holding `width` x `height` pixels into `into`, which
// gives the mapping back when it lets the memory go. False, with `into` cleared, when
// the file is not a memory file sealed that way, is smaller than the picture, or
// cannot be mapped. Never takes `fd` over: the caller closes it.
bool MapInto(int fd, int width, int height, BackBuffer& into);

} // namespace shared_pixels

// Memory for a helper's buffers: each block is a memory file of its own, mapped
// shared, so a finished picture can be sealed and handed over as it is.
class MemoryFilePixels final : public PixelMemory {
public:
    std::uint32_t* Allocate(std::size_t pixels) override;
    void Free(std::uint32_t* memory, std::size_t pixels) override;

    // The memory file behind `memory` (a block of this allocator), duplicated, for the
    // caller to seal once the block is freed; -1 when the block is not one of ours.
    int DuplicateFile(const std::uint32_t* memory) const;

private:
    mutable std::mutex mutex_;
    std::map<const std::uint32_t*, int> files_;
};

// Seals the memory file `fd` as the window requires; false when that fails (a
// writable mapping of it still exists).
bool SealMemoryFile(int fd);

// A new sealed memory file holding a copy of `picture`, or -1.
int CopyToSealedFile(const BackBuffer& picture);

} // namespace vorn
