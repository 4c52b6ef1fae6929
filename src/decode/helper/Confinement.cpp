#include "Confinement.h"

#include "decode/PictureLimits.h"

// libseccomp's SCMP_A* macros leave the second datum of a comparison to its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

std::size_t AvailableMemoryBytes()
{
    std::FILE* info = std::fopen("/proc/meminfo", "re");
    if (info == nullptr)
        return 0;
    char line[256];
    std::size_t kib = 0;
    while (std::fgets(line, sizeof(line), info) != nullptr) {
        if (std::sscanf(line, "MemAvailable: %zu kB", &kib) == 1)
            break;
    }
    std::fclose(info);
    return kib * 1024;
}

void Limit(int resource, rlim_t value)
{
    rlimit limit {};
    if (::getrlimit(resource, &limit) != 0)
        return;
    // Only ever lower: a limit set for the whole session stays in force.
    limit.rlim_cur = std::min(limit.rlim_cur, value);
    limit.rlim_max = std::min(limit.rlim_max, value);
    ::setrlimit(resource, &limit);
}

struct Filter {
    scmp_filter_ctx context;
    bool ok = true;

    void Allow(int syscall) { Add(SCMP_ACT_ALLOW, syscall, 0, nullptr); }
    void Add(std::uint32_t action, int syscall, unsigned count, const scmp_arg_cmp* conditions)
    {
        if (seccomp_rule_add_array(context, action, syscall, count, conditions) != 0)
            ok = false;
    }
    void AllowIf(int syscall, scmp_arg_cmp condition)
    {
        Add(SCMP_ACT_ALLOW, syscall, 1, &condition);
    }
};

// The calls that decoding needs, and nothing that reaches outside the process: no
// opening by name (handed to the window), no new sockets or processes, no exec, no
// tracing, no executable memory, no ioctl at all.
bool LoadFilter(bool notify, int& listener)
{
    listener = -1;
    Filter filter { seccomp_init(SCMP_ACT_ERRNO(EPERM)) };
    if (filter.context == nullptr)
        return false;
    // Every thread gets the filter in the same step, one started by a plug-in's
    // loading as well; the load fails rather than leave one out.
    if (seccomp_attr_set(filter.context, SCMP_FLTATR_CTL_TSYNC, 1) != 0)
        filter.ok = false;
    for (const int call :
        { SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(write),
            SCMP_SYS(writev), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(close_range),
            SCMP_SYS(dup), SCMP_SYS(dup3), SCMP_SYS(fcntl), SCMP_SYS(fstat), SCMP_SYS(fadvise64),
            SCMP_SYS(ftruncate), SCMP_SYS(memfd_create), SCMP_SYS(recvmsg), SCMP_SYS(sendmsg),
            SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(brk), SCMP_SYS(futex),
            SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq),
            SCMP_SYS(set_tid_address), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity),
            SCMP_SYS(sched_getparam), SCMP_SYS(sched_getscheduler), SCMP_SYS(getcpu),
            SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(clock_gettime),
            SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(getpid), SCMP_SYS(gettid),
            SCMP_SYS(getppid), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid),
            SCMP_SYS(getegid), SCMP_SYS(getrusage), SCMP_SYS(sysinfo), SCMP_SYS(uname),
            SCMP_SYS(getrandom), SCMP_SYS(membarrier), SCMP_SYS(exit), SCMP_SYS(exit_group),
            SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),
            SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall), SCMP_SYS(poll), SCMP_SYS(ppoll) })
        filter.Allow(call);
    // Memory, but never executable: no code can be loaded once the helper is confined.
    filter.AllowIf(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    filter.AllowIf(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    // Wake-ups between its own threads: every thread Qt starts (its image conversions
    // and scaling split large pictures over a thread pool) makes an eventfd for its
    // event dispatcher and aborts without one.
    filter.Allow(SCMP_SYS(eventfd2));
    // Threads (LibRaw's and libheif's workers), never processes. glibc tries clone3
    // first, whose flags a filter cannot see, and falls back to clone.
    filter.AllowIf(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    filter.Add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0, nullptr);
    filter.Add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0, nullptr);
    // No ioctl of any kind: above all none of the notification listener's, with which
    // a thread could answer another's open itself and have the kernel carry it out.
    // A terminal question (isatty) simply hears that there is none.
    filter.Add(SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 0, nullptr);
    // Signals only to itself (abort() raises SIGABRT that way).
    filter.AllowIf(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, std::uint64_t(::getpid())));
    // Reading its own limits, never changing them.
    filter.AllowIf(SCMP_SYS(prlimit64), SCMP_A2(SCMP_CMP_EQ, 0));
    filter.AllowIf(SCMP_SYS(getrlimit), SCMP_A0(SCMP_CMP_GE, 0));
    // Descriptors it holds may be stat-ed (glibc's fstat is fstatat with an empty name);
    // names go to the window.
    filter.AllowIf(SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    filter.AllowIf(SCMP_SYS(statx), SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    const std::uint32_t byName = notify ? SCMP_ACT_NOTIFY : SCMP_ACT_ERRNO(ENOENT);
    for (const int call : { SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(stat), SCMP_SYS(lstat),
             SCMP_SYS(access), SCMP_SYS(faccessat), SCMP_SYS(faccessat2) })
        filter.Add(byName, call, 0, nullptr);
    filter.Add(byName, SCMP_SYS(newfstatat), 1,
        std::array { SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0) }.data());
    filter.Add(byName, SCMP_SYS(statx), 1,
        std::array { SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0) }.data());
    // A helper that tries these is not decoding a picture: it ends at once.
    for (const int call :
        { SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv),
            SCMP_SYS(process_vm_writev), SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect),
            SCMP_SYS(bind), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(kill) })
        filter.Add(SCMP_ACT_KILL_PROCESS, call, 0, nullptr);

    bool loaded = filter.ok && seccomp_load(filter.context) == 0;
    if (loaded && notify)
        listener = seccomp_notify_fd(filter.context);
    seccomp_release(filter.context);
    return loaded && (!notify || listener >= 0);
}

// The Landlock rights this kernel knows, each tried alone: a right it does not know
// makes the ruleset invalid, and one it knows but we do not is taken away all the same.
std::uint64_t KnownFileSystemRights()
{
    std::uint64_t rights = 0;
    for (int bit = 0; bit < 64; ++bit) {
        landlock_ruleset_attr attributes {};
        attributes.handled_access_fs = std::uint64_t(1) << bit;
        const long ruleset
            = ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof(attributes), 0);
        if (ruleset < 0)
            continue;
        ::close(int(ruleset));
        rights |= attributes.handled_access_fs;
    }
    return rights;
}

// A Landlock domain that handles every file-system right and allows none: whatever a
// path names, the kernel refuses it to this process, even a call the filter let
// through. Descriptors it holds, and those the window hands in, stay usable. The ABI
// it used, or 0 where the kernel has no Landlock (or has it switched off).
int WallOffFileSystem()
{
    const long abi
        = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return 0;
    landlock_ruleset_attr attributes {};
    attributes.handled_access_fs = KnownFileSystemRights();
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof(attributes), 0);
    if (ruleset < 0)
        return 0;
    const bool walled = ::syscall(SYS_landlock_restrict_self, int(ruleset), 0) == 0;
    ::close(int(ruleset));
    return walled ? int(abi) : 0;
}

} // namespace

ConfinementLimits LimitsForThisMachine(int helpers)
{
    // The helpers share 80 % of the memory free now, so that all of them at their limit
    // still fit. Each keeps the floor, though: the largest picture the program shows at
    // four bytes a pixel twice over (the decoder's copy and ours) and room for the file's
    // bytes and the libraries, or it could not show a picture the window lets through.
    // Where the floors together pass the free memory (a small machine), the kernel's
    // out-of-memory killer may end a helper decoding a large picture: that picture fails
    // as a crash, and the window and the other helpers go on.
    constexpr std::size_t kCeiling = std::size_t(6) << 30;
    const std::size_t floor = std::size_t(MaxPicturePixels()) * 8 + 512 * kMiB;
    const std::size_t available = AvailableMemoryBytes();
    const std::size_t share = available / 5 * 4 / std::size_t(std::max(1, helpers));
    ConfinementLimits limits;
    limits.AddressSpaceBytes
        = available == 0 ? kCeiling : std::clamp(share, std::min(floor, kCeiling), kCeiling);
#if defined(__SANITIZE_ADDRESS__)
    limits.AddressSpaceBytes = 0; // AddressSanitizer reserves terabytes of shadow memory
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    limits.AddressSpaceBytes = 0;
#endif
#endif
    // A helper is used for many pictures; the window ends one that takes too long on
    // any of them long before this, which is for a window that cannot.
    limits.CpuSeconds = 3600;
    return limits;
}

std::optional<Confinement> Confine(const ConfinementLimits& limits)
{
    if (limits.AddressSpaceBytes > 0)
        Limit(RLIMIT_AS, limits.AddressSpaceBytes);
    if (limits.CpuSeconds > 0)
        Limit(RLIMIT_CPU, rlim_t(limits.CpuSeconds));
    Limit(RLIMIT_CORE, 0); // a crash on a hostile file writes no core file
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::nullopt;
    // The helper stays dumpable: the window reads the names it opens from its memory
    // (process_vm_readv), which the kernel allows only for a dumpable process of the
    // same user. That gives no process anything it could not take from the window
    // itself, and with Yama's ptrace_scope 1 only the window (its parent) may look.
    // No core file is written all the same: RLIMIT_CORE is 0, which systemd-coredump
    // heeds too.
    Confinement confinement;
    // Before the filter, which refuses Landlock's own calls.
    confinement.LandlockAbi = WallOffFileSystem();
    // The notification buffers are sized by asking the kernel, which must happen first.
    seccomp_notif* request = nullptr;
    seccomp_notif_resp* response = nullptr;
    const bool canNotify = seccomp_notify_alloc(&request, &response) == 0;
    if (canNotify)
        seccomp_notify_free(request, response);
    // A kernel that cannot hand calls over (or a filter above ours that already does)
    // still confines: opening by name then simply fails.
    if (canNotify && LoadFilter(true, confinement.Listener))
        return confinement;
    if (LoadFilter(false, confinement.Listener))
        return confinement;
    return std::nullopt;
}

} // namespace vorn
