// Plug-ins that misbehave on purpose, one behaviour per build (STUB_KIND): one that
// refuses every file, one that crashes when asked about a file, one whose answers are
// nonsense. None decodes anything.

#include "decode/ImagePluginAbi.h"

#include <csignal>
#include <cstring>

using namespace vorn::spi;

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::int32_t Answer(char* buffer, std::int32_t length, const char* text)
{
    std::strncpy(buffer, text, std::size_t(length));
    buffer[length - 1] = '\0';
    return std::int32_t(std::strlen(buffer));
}

} // namespace

EXPORT std::int32_t GetPluginInfo(std::int32_t number, char* buffer, std::int32_t length)
{
    if (number == 0)
        return Answer(buffer, length, STUB_KIND == 3 ? "XXXX" : kInterfaceVersion);
    if (number == 1)
        return Answer(buffer, length, "stub");
    if (number == 2)
        return Answer(buffer, length, "*.xyz");
    if (number == 3)
        return Answer(buffer, length, "XYZ");
    return 0;
}

EXPORT std::int32_t IsSupported(const char* /*name*/, const void* /*head*/)
{
    if (STUB_KIND == 2)
        std::raise(SIGSEGV);
    return 0;
}

EXPORT std::int32_t GetPicture(const char*, std::int32_t, std::uint32_t, LocalHandle*, LocalHandle*,
    SpiProgressCallback, std::int32_t)
{
    return SpiUnknownFormat;
}
