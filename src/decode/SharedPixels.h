#pragma once

#include "BackBuffer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace vorn {

// Pixels that travel between processes in memory files (memfd). The decoder helper
// decodes into one and seals it; the window maps it and shows the picture from that
// memory, so the pixels are never copied on the way.
namespace shared_pixels {

// The seals a memory file must carry before the window maps it: it can no longer
// shrink (which would turn a read into SIGBUS) or grow, no one can open a new way to
// write it, and the seals stay.
//
// The helper that filled the file may keep the mapping it wrote through
// (F_SEAL_FUTURE_WRITE rather than F_SEAL_WRITE): letting a 24-megapixel mapping go
// first would cost its 17 ms before the window gets the picture. Nothing is lost by
// that: the window trusts no pixel value anyway, a helper could have sent any of them,
// and the size the window reads within cannot change.
inline constexpr int kRequiredSeals = 0x0001 /*F_SEAL_SEAL*/ | 0x0002 /*F_SEAL_SHRINK*/
    | 0x0004 /*F_SEAL_GROW*/;
inline constexpr int kEitherWriteSeal = 0x0008 /*F_SEAL_WRITE*/ | 0x0010 /*F_SEAL_FUTURE_WRITE*/;

// Whether `seals` (as F_GET_SEALS reads them) are enough for the window to map a file.
constexpr bool SealedEnough(int seals)
{
    return seals >= 0 && (seals & kRequiredSeals) == kRequiredSeals
        && (seals & kEitherWriteSeal) != 0;
}

// Gives back a mapping of `bytes` at `mapped` a piece at a time, so that other threads
// of the process can map memory in between.
void UnmapInPieces(void* mapped, std::size_t bytes);

// Maps the sealed memory file `fd` holding `width` x `height` pixels into `into`, which
// gives the mapping back when it lets the memory go. False, with `into` cleared, when
// the file is not a memory file sealed that way, is smaller than the picture, or
// cannot be mapped. Never takes `fd` over: the caller closes it.
bool MapInto(int fd, int width, int height, BackBuffer& into);

// Waits up to `timeoutMs` until the mappings that pictures mapped by MapInto let go
// have all been given back; false when some are still going.
bool WaitForUnmapping(int timeoutMs);

} // namespace shared_pixels

// Memory for a helper's buffers: each block is a memory file of its own, mapped
// shared, so a finished picture can be sealed and handed over as it is.
//
// Fresh pages cost: faulting in the 96 MB of a 24-megapixel picture takes about as
// long as decoding it. A thread of the block's own faults them in ahead of the
// decoder, which writes its rows from the top, so the two overlap instead of adding up.
class MemoryFilePixels final : public PixelMemory {
public:
    MemoryFilePixels();
    MemoryFilePixels(const MemoryFilePixels&) = delete;
    MemoryFilePixels& operator=(const MemoryFilePixels&) = delete;
    ~MemoryFilePixels() override;

    std::uint32_t* Allocate(std::size_t pixels) override;
    void Free(std::uint32_t* memory, std::size_t pixels) override;

    // The memory file behind `memory` (a block of this allocator), duplicated and
    // sealed for the window while this process still maps it; -1 when the block is
    // not one of ours or the seals cannot be added.
    int SealedFile(const std::uint32_t* memory);

private:
    struct Block;
    std::mutex mutex_;
    std::map<const std::uint32_t*, std::unique_ptr<Block>> blocks_;
};

// A new sealed memory file holding a copy of `picture`, or -1.
int CopyToSealedFile(const BackBuffer& picture);

} // namespace vorn
