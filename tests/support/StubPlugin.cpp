// Plug-ins that misbehave on purpose, one behaviour per build (STUB_KIND): one that
// refuses every file, one that crashes when asked about a file, one whose answers are
// nonsense, one that starts a thread of its own as it is loaded. None decodes anything.

#include "TestPluginInfo.h"
#include "decode/ImagePluginAbi.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

using namespace vorn::spi;

#define EXPORT VORN_TEST_PLUGIN_EXPORT

namespace {

__attribute__((constructor)) void OnLoad()
{
    // A library that keeps a worker of its own from the moment it is loaded.
    if (STUB_KIND == 4)
        std::thread([] { std::this_thread::sleep_for(std::chrono::seconds(30)); }).detach();
}

} // namespace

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
