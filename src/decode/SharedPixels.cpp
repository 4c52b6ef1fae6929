#include "SharedPixels.h"

#include "PictureLimits.h"

#include <QThreadPool>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace shared_pixels {

namespace {

// Giving a mapping back can take long: when the window holds the last reference to the
// memory file, the kernel frees the file's pages in the thread that unmaps it, some
// 25 ms for a 24-megapixel picture. A thread of its own does that, so that a step never
// waits for the pictures it no longer wants before the next one is painted.
void UnmapSoon(std::uint32_t* mapped, std::size_t bytes)
{
    static QThreadPool unmapper;
    static const bool oneThread = [] {
        unmapper.setMaxThreadCount(1);
        return true;
    }();
    (void)oneThread;
    unmapper.start([mapped, bytes] { ::munmap(mapped, bytes); });
}

} // namespace

bool MapInto(int fd, int width, int height, BackBuffer& into)
{
    into.ReleaseMemory();
    if (fd < 0 || !FitsPictureLimit(width, height))
        return false;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & kRequiredSeals) != kRequiredSeals)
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

std::uint32_t* MemoryFilePixels::Allocate(std::size_t pixels)
{
    if (pixels == 0 || pixels > SIZE_MAX / 4)
        return nullptr;
    const std::size_t bytes = pixels * 4;
    const int fd = ::memfd_create("vorn-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return nullptr;
    if (::ftruncate(fd, off_t(bytes)) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Populated at once: one call faults in the whole picture, far quicker than a
    // fault for every page as the decoder writes its rows.
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    files_[static_cast<std::uint32_t*>(memory)] = fd;
    return static_cast<std::uint32_t*>(memory);
}

void MemoryFilePixels::Free(std::uint32_t* memory, std::size_t pixels)
{
    if (memory == nullptr)
        return;
    ::munmap(memory, pixels * 4);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto found = files_.find(memory); found != files_.end()) {
        ::close(found->second);
        files_.erase(found);
    }
}

int MemoryFilePixels::DuplicateFile(const std::uint32_t* memory) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = files_.find(memory);
    return found == files_.end() ? -1 : ::fcntl(found->second, F_DUPFD_CLOEXEC, 0);
}

bool SealMemoryFile(int fd)
{
    return ::fcntl(fd, F_ADD_SEALS, shared_pixels::kRequiredSeals) == 0;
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
    const int fd = memory.DuplicateFile(copy);
    memory.Free(copy, pixels);
    if (fd >= 0 && !SealMemoryFile(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace vorn
