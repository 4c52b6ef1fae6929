#pragma once

// What every plug-in tells the program about itself, answered from one table:
// the interface version, the plug-in's name, then pairs of name patterns and their
// description.

#include "decode/ImagePluginAbi.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vorn::spi {

inline std::int32_t AnswerPluginInfo(std::int32_t number, char* buffer, std::int32_t length,
    const char* name, std::initializer_list<const char*> patternsAndDescriptions)
{
    const char* answer = nullptr;
    if (number == 0)
        answer = kInterfaceVersion;
    else if (number == 1)
        answer = name;
    else if (number >= 2 && std::size_t(number - 2) < patternsAndDescriptions.size())
        answer = patternsAndDescriptions.begin()[number - 2];
    if (answer == nullptr || buffer == nullptr || length <= 0)
        return 0;
    const std::size_t size = std::min(std::strlen(answer), std::size_t(length - 1));
    std::memcpy(buffer, answer, size);
    buffer[size] = '\0';
    return std::int32_t(size);
}

} // namespace vorn::spi

#define VORN_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
