// Any record of a begun shot, read as the next start reads it. What it accepts must be
// a plan the recovery can act on (IsPlausible), and must survive being written again.
#include "sort/BegunShots.h"

#include <cstdint>

namespace {

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vorn::BegunShot> shot = vorn::BegunShots::Read(text);
    if (!shot)
        return 0;
    Check(vorn::BegunShots::IsPlausible(*shot));
    Check(!shot->files.isEmpty() && shot->files.size() <= vorn::BegunShots::kMostFiles);
    for (const vorn::BegunFile& file : shot->files)
        Check(file.source.startsWith(u'/') && !file.source.contains(QStringLiteral("/../")));
    Check(vorn::BegunShots::Read(vorn::BegunShots::Write(*shot)) == shot);
    return 0;
}
