// Plug-ins that misbehave on purpose, one behaviour per build (STUB_KIND): one that
// refuses every file, one that crashes when asked about a file, one whose answers are
// nonsense. None decodes anything.

#include "TestPluginInfo.h"
#include "decode/ImagePluginAbi.h"

#include <csignal>
#include <cstring>

using namespace vorn::spi;

#define EXPORT VORN_TEST_PLUGIN_EXPORT

EXPORT std::int32_t GetPluginInfo(std::int32_t number, char* buffer, std::int32_t length)
{
    return vorn::test_plugin::Info(number, buffer, length,
        STUB_KIND == 3 ? "XXXX" : kInterfaceVersion, "stub", "*.xyz", "XYZ");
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
