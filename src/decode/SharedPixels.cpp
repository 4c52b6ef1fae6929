#include "SharedPixels.h"

#include "PictureLimits.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vorn {

namespace shared_pixels {

namespace {

// Taking a mapping away holds the process's address-space lock for writing all the
// while: some 14 ms for a 24-megapixel picture, during which every other thread of the
// process that maps memory (a decode setting up its next picture, an allocation while
// painting) waits. In pieces, the lock is let go between them, and no thread waits for
// longer than one piece.
constexpr std::size_t kUnmapPiece = std::size_t(2) << 20;

} // namespace

void UnmapInPieces(void* mapped, std::size_t bytes)
{
    auto* at = static_cast<char*>(mapped);
    for (std::size_t done = 0; done < bytes; done += kUnmapPiece)
        ::munmap(at + done, std::min(kUnmapPiece, bytes - done));
}

namespace {

// Giving a mapping back can take long: when the window holds the last reference to the
// memory file, the kernel frees the file's pages in the thread that unmaps it, some
// 25 ms for a 24-megapixel picture. A thread of its own does that, so that a step never
// waits for the pictures it no longer wants before the next one is painted.
QThreadPool& Unmapper()
{
    static QThreadPool unmapper;
    static const bool oneThread = [] {
        unmapper.setMaxThreadCount(1);
        return true;
    }();
    (void)oneThread;
    return unmapper;
}

void UnmapSoon(std::uint32_t* mapped, std::size_t bytes)
{
    Unmapper().start([mapped, bytes] { UnmapInPieces(mapped, bytes); });
}

} // namespace

bool WaitForUnmapping(int timeoutMs)
{
    return Unmapper().waitForDone(timeoutMs);
}

bool MapInto(int fd, int width, int height, BackBuffer& into)
{
    into.ReleaseMemory();
    if (fd < 0 || !FitsPictureLimit(width, height))
        return false;
    if (!SealedEnough(::fcntl(fd, F_GET_SEALS)))
        return false;
    struct stat facts { };
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size < 0
        || std::size_t(facts.st_size) < bytes)
        return false;
    // Private and writable: the window may draw over its copy; reading shares the
    // helper's pages, and the seals keep them as they are.
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (memory == MAP_FAILED)
        return false;
    const bool adopted = into.Adopt(static_cast<std::uint32_t*>(memory), width, height,
        [bytes](std::uint32_t* mapped) { UnmapSoon(mapped, bytes); });
    if (!adopted)
        ::munmap(memory, bytes);
    return adopted;
}

} // namespace shared_pixels

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif
#ifndef F_SEAL_FUTURE_WRITE
constexpr int F_SEAL_FUTURE_WRITE = 0x0010;
#endif

// Below this a picture's pages are faulted in at once by the mapping: a thread would
// cost more than it saves.
constexpr std::size_t kFillAheadFrom = std::size_t(2) << 20;
constexpr std::size_t kFillChunk = std::size_t(4) << 20;

} // namespace

struct MemoryFilePixels::Block {
    int Fd = -1;
    char* Memory = nullptr;
    std::size_t Bytes = 0;
    std::atomic<bool> Stop { false };
    std::thread Filler;

    // Ends the filling ahead; the pages it reached stay.
    void StopFilling()
    {
        Stop.store(true);
        if (Filler.joinable())
            Filler.join();
    }

    ~Block()
    {
        StopFilling();
        if (Memory != nullptr)
            shared_pixels::UnmapInPieces(Memory, Bytes);
        if (Fd >= 0)
            ::close(Fd);
    }
};

MemoryFilePixels::MemoryFilePixels() = default;
MemoryFilePixels::~MemoryFilePixels() = default;

std::uint32_t* MemoryFilePixels::Allocate(std::size_t pixels)
{
    if (pixels == 0 || pixels > SIZE_MAX / 4)
        return nullptr;
    auto block = std::make_unique<Block>();
    block->Bytes = pixels * 4;
    block->Fd = ::memfd_create("vorn-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (block->Fd < 0 || ::ftruncate(block->Fd, off_t(block->Bytes)) != 0)
        return nullptr;
    const bool fillAhead = block->Bytes >= kFillAheadFrom;
    void* memory = ::mmap(nullptr, block->Bytes, PROT_READ | PROT_WRITE,
        MAP_SHARED | (fillAhead ? 0 : MAP_POPULATE), block->Fd, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    block->Memory = static_cast<char*>(memory);
    if (fillAhead) {
        Block* filled = block.get();
        // The decoder writes from the top; this stays ahead of it, since faulting in
        // pages is quicker than decoding into them. Where the kernel cannot populate,
        // the decoder takes the faults itself, as without this.
        filled->Filler = std::thread([filled] {
            for (std::size_t at = 0; at < filled->Bytes && !filled->Stop.load(); at += kFillChunk) {
                const std::size_t length = std::min(kFillChunk, filled->Bytes - at);
                if (::madvise(filled->Memory + at, length, MADV_POPULATE_WRITE) != 0)
                    return;
            }
        });
    }
    auto* pixelsAt = reinterpret_cast<std::uint32_t*>(block->Memory);
    const std::lock_guard<std::mutex> lock(mutex_);
    blocks_[pixelsAt] = std::move(block);
    return pixelsAt;
}

void MemoryFilePixels::Free(std::uint32_t* memory, std::size_t /*pixels*/)
{
    std::unique_ptr<Block> block;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = blocks_.find(memory);
        if (found == blocks_.end())
            return;
        block = std::move(found->second);
        blocks_.erase(found);
    }
}

int MemoryFilePixels::SealedFile(const std::uint32_t* memory)
{
    Block* block = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = blocks_.find(memory);
        if (found == blocks_.end())
            return -1;
        block = found->second.get();
    }
    block->StopFilling();
    const int fd = ::fcntl(block->Fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::fcntl(fd, F_ADD_SEALS, shared_pixels::kRequiredSeals | F_SEAL_FUTURE_WRITE) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int CopyToSealedFile(const BackBuffer& picture)
{
    if (picture.IsEmpty())
        return -1;
    MemoryFilePixels memory;
    const std::size_t pixels = std::size_t(picture.Width()) * std::size_t(picture.Height());
    std::uint32_t* copy = memory.Allocate(pixels);
    if (copy == nullptr)
        return -1;
    std::memcpy(copy, picture.Pixels(), pixels * 4);
    const int fd = memory.SealedFile(copy);
    memory.Free(copy, pixels);
    return fd;
}

} // namespace vorn
