#pragma once

// What the tests' own plug-ins say of themselves through GetPluginInfo: the interface
// version (or `version`), a name, and the one pattern they read.

#include "decode/ImagePluginAbi.h"

#include <cstring>

#define VORN_TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace vorn::test_plugin {

inline std::int32_t Answer(char* buffer, std::int32_t length, const char* text)
{
    std::strncpy(buffer, text, std::size_t(length));
    buffer[length - 1] = '\0';
    return std::int32_t(std::strlen(buffer));
}

inline std::int32_t Info(std::int32_t number, char* buffer, std::int32_t length,
    const char* version, const char* name, const char* pattern, const char* description)
{
    const char* texts[] = { version, name, pattern, description };
    return number >= 0 && number < 4 ? Answer(buffer, length, texts[number]) : 0;
}

} // namespace vorn::test_plugin
