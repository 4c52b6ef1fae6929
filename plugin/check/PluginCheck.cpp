// vorn-plugin-check PLUGIN: loads one image plug-in in a process of its own and asks
// it what it reads, so that a plug-in that is broken, answers nonsense or crashes
// costs the program nothing but a line in a message.
//
// On success it prints "pattern<TAB>description" per group of name patterns the
// plug-in declared and exits 0. A plug-in that cannot be loaded exits 3, one whose
// answers make no sense exits 4, one that starts a thread of its own while it is loaded
// exits 5, each with the reason on standard output; a crash inside the plug-in ends
// this process with the signal.

#include "decode/ImagePluginAbi.h"
#include "platform/OwnThreads.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

using namespace vorn::spi;

namespace {

constexpr int kUnloadable = 3;
constexpr int kNonsense = 4;
constexpr int kStartsThreads = 5;
constexpr int kMaxGroups = 32;

int Refuse(int code, const std::string& why)
{
    std::printf("%s\n", why.c_str());
    return code;
}

std::string Info(GetPluginInfoFunction info, int number)
{
    std::array<char, 512> buffer {};
    const std::int32_t length = info(number, buffer.data(), std::int32_t(buffer.size()));
    if (length <= 0)
        return {};
    buffer.back() = '\0';
    return std::string(
        buffer.data(), std::min<std::size_t>(std::size_t(length), std::strlen(buffer.data())));
}

// "*.ext" joined by ';', each extension 1 to 10 letters or digits.
bool ArePatterns(const std::string& text, std::vector<std::string>& extensions)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string one = text.substr(start, end - start);
        if (one.size() < 3 || one.size() > 12 || one.compare(0, 2, "*.") != 0)
            return false;
        for (std::size_t i = 2; i < one.size(); ++i)
            if (std::isalnum(static_cast<unsigned char>(one[i])) == 0)
                return false;
        extensions.push_back(one.substr(1));
        start = end + 1;
    }
    return !extensions.empty();
}

bool IsPrintable(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Refuse(2, "usage: vorn-plugin-check PLUGIN");
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return Refuse(kUnloadable, ::dlerror());
    const auto info
        = reinterpret_cast<GetPluginInfoFunction>(::dlsym(library, kGetPluginInfoSymbol));
    const auto supported
        = reinterpret_cast<IsSupportedFunction>(::dlsym(library, kIsSupportedSymbol));
    if (info == nullptr || supported == nullptr || ::dlsym(library, kGetPictureSymbol) == nullptr)
        return Refuse(kUnloadable, "an entry point is missing");
    if (Info(info, 0) != kInterfaceVersion)
        return Refuse(kNonsense, "not interface version 00IN");

    std::vector<std::pair<std::string, std::string>> groups;
    std::vector<std::string> extensions;
    for (int n = 0; n < kMaxGroups; ++n) {
        const std::string patterns = Info(info, 2 * n + 2);
        if (patterns.empty())
            break;
        const std::string description = Info(info, 2 * n + 3);
        if (!ArePatterns(patterns, extensions) || !IsPrintable(description))
            return Refuse(kNonsense, "not a name pattern: " + patterns);
        groups.emplace_back(patterns, description);
    }
    if (groups.empty())
        return Refuse(kNonsense, "no name patterns");

    // Each declared kind of name, with a head of zeros and one of noise: whatever the
    // answer, the plug-in must come back.
    std::array<unsigned char, kHeadBytes> zeros {};
    std::array<unsigned char, kHeadBytes> noise {};
    unsigned seed = 12345;
    for (unsigned char& byte : noise) {
        seed = seed * 1103515245U + 12345U;
        byte = static_cast<unsigned char>(seed >> 16);
    }
    for (const std::string& extension : extensions) {
        const std::string name = "/nonexistent/check" + extension;
        supported(name.c_str(), zeros.data());
        supported(name.c_str(), noise.data());
    }

    // A decoder helper refuses to confine itself beside a thread it did not start, so
    // such a plug-in would stop every picture from showing: it alone is left out.
    if (vorn::CountOwnThreads() > 1)
        return Refuse(kStartsThreads, "it starts a thread while it is loaded");

    for (const auto& [patterns, description] : groups)
        std::printf("%s\t%s\n", patterns.c_str(), description.c_str());
    return 0;
}
