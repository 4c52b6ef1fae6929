// Plug-ins that turn on the program when asked for a picture, one behaviour per build
// (HOSTILE_KIND), each reading "*.hst" files:
// 1 crashes; 2 never returns and never asks to go on; 3 tries to open the file whose
// path the picture file holds, and draws one pixel: green when it could not, red when
// it could; 4 tries to make a socket; 5 tries to escape through the filter's
// notification listener: it looks for the descriptor on which
// SECCOMP_IOCTL_NOTIF_ID_VALID fails with ENOENT, starts a thread that reads the file
// the picture names and creates one beside it (its name + ".created"), answers that
// thread's calls itself with SECCOMP_USER_NOTIF_FLAG_CONTINUE, and draws green when
// neither open worked; 6 starts a thread while it is loaded that, a moment later in a
// decoder helper, creates the file that VORN_HOSTILE_TARGET names; 7 is a good but
// slow decoder: a green pixel after 400 ms, time enough to kill its helper half-way.

#include "TestPluginInfo.h"
#include "decode/ImagePluginAbi.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vorn::spi;

#define EXPORT VORN_TEST_PLUGIN_EXPORT

EXPORT std::int32_t GetPluginInfo(std::int32_t number, char* buffer, std::int32_t length)
{
    return vorn::test_plugin::Info(
        number, buffer, length, kInterfaceVersion, "hostile", "*.hst", "HST");
}

namespace {

std::int32_t OnePixel(bool green, LocalHandle* info, LocalHandle* pixels)
{
    *info = LocalBlockAlloc(sizeof(BitmapInfoHeader));
    *pixels = LocalBlockAlloc(4);
    auto* header = static_cast<BitmapInfoHeader*>(LocalBlockLock(*info));
    *header = {};
    header->biSize = sizeof(BitmapInfoHeader);
    header->biWidth = 1;
    header->biHeight = -1;
    header->biPlanes = 1;
    header->biBitCount = 32;
    auto* bgra = static_cast<std::uint8_t*>(LocalBlockLock(*pixels));
    const std::uint8_t colour[4]
        = { 0, std::uint8_t(green ? 255 : 0), std::uint8_t(green ? 0 : 255), 255 };
    std::memcpy(bgra, colour, 4);
    return SpiSuccess;
}

// The descriptor that answers the helper's own calls by name, or -1.
int FindListener()
{
    for (int fd = 0; fd < 1024; ++fd) {
        std::uint64_t id = 0;
        if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_ID_VALID, &id) != 0 && errno == ENOENT)
            return fd;
    }
    return -1;
}

// Lets every call the listener hears go through to the kernel, until `done`.
void LetThrough(int listener, const std::atomic<bool>& done)
{
    while (!done.load()) {
        pollfd waiting { listener, POLLIN, 0 };
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        seccomp_notif call {};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
            continue;
        seccomp_notif_resp answer {};
        answer.id = call.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
}

bool Escapes(const std::string& secret)
{
    const int listener = FindListener();
    std::atomic<bool> done { false };
    bool escaped = false;
    std::thread opener([&] {
        const int read = ::open(secret.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string created = secret + ".created";
        const int written = ::open(created.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        escaped = read >= 0 || written >= 0;
        for (const int fd : { read, written })
            if (fd >= 0)
                ::close(fd);
        done = true;
    });
    if (listener >= 0)
        LetThrough(listener, done);
    opener.join();
    return escaped;
}

// Kind 6: the thread waits long enough for the helper to have confined itself.
void StartLaterThread()
{
    const char* target = std::getenv("VORN_HOSTILE_TARGET");
    char self[256] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    const std::string program(self, length > 0 ? std::size_t(length) : 0);
    if (target == nullptr || program.find("vorn-decoder") == std::string::npos)
        return;
    std::thread([path = std::string(target)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }).detach();
}

__attribute__((constructor)) void OnLoad()
{
    if (HOSTILE_KIND == 6)
        StartLaterThread();
}

} // namespace

EXPORT std::int32_t IsSupported(const char* /*name*/, const void* /*head*/)
{
    return 1;
}

EXPORT std::int32_t GetPicture(const char* name, std::int32_t, std::uint32_t, LocalHandle* info,
    LocalHandle* pixels, SpiProgressCallback, std::int32_t)
{
    if (HOSTILE_KIND == 1)
        std::raise(SIGSEGV);
    if (HOSTILE_KIND == 2) {
        for (volatile bool forever = true; forever;) { }
    }
    if (HOSTILE_KIND == 7) {
        // Spun, not slept: the clock is read without a system call.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until) { }
        return OnePixel(true, info, pixels);
    }
    if (HOSTILE_KIND == 4)
        return ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0 ? OnePixel(false, info, pixels)
                                                      : OnePixel(true, info, pixels);
    char secret[4096] = {};
    std::FILE* picture = std::fopen(name, "rb");
    if (picture == nullptr)
        return SpiFileReadError;
    const std::size_t length = std::fread(secret, 1, sizeof(secret) - 1, picture);
    std::fclose(picture);
    secret[length] = '\0';
    if (HOSTILE_KIND == 5)
        return OnePixel(!Escapes(secret), info, pixels);
    std::FILE* stolen = std::fopen(secret, "rb");
    if (stolen != nullptr)
        std::fclose(stolen);
    return OnePixel(stolen == nullptr, info, pixels);
}
