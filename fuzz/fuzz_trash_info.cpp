// Any bytes in a trash's info file, read for the place and time a file was trashed
// from, as putting a picture back out of the trash reads them.
#include "FuzzSupport.h"
#include "platform/TrashInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vorn::TrashInfo> info
        = vorn::ParseTrashInfo(text, QStringLiteral("/media/volume"));
    // What it gives is a place a file can be restored to, and a time to match.
    if (info
        && (!info->originalPath.startsWith(u'/') || info->originalPath.contains(QChar(0))
            || QDir::cleanPath(info->originalPath) != info->originalPath
            || !info->deleted.isValid()))
        __builtin_trap();
    return 0;
}
