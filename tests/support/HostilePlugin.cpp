// Plug-ins that turn on the program when asked for a picture, one behaviour per build
// (HOSTILE_KIND), each reading "*.hst" files:
// 1 crashes; 2 never returns and never asks to go on; 3 tries to open the file whose
// path the picture file holds, and draws one pixel: green when it could not, red when
// it could; 4 tries to make a socket; 5 is a good but slow decoder: a green pixel after
// 400 ms, time enough to kill its helper half-way.

#include "TestPluginInfo.h"
#include "decode/ImagePluginAbi.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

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
    if (HOSTILE_KIND == 5) {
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
    std::FILE* stolen = std::fopen(secret, "rb");
    if (stolen != nullptr)
        std::fclose(stolen);
    return OnePixel(stolen == nullptr, info, pixels);
}
