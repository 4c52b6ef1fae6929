#pragma once

#include <dirent.h>

namespace vorn {

// The threads of the calling process now, or -1 when /proc cannot tell. Header-only, so
// that the small helper programs that must know whether loaded code started threads of
// its own count them the same way without linking the program's libraries.
inline int CountOwnThreads()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(tasks);
    return count;
}

} // namespace vorn
