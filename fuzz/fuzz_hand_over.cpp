// Any bytes on the running program's socket, read as a later start's request for the
// paths to open.
#include "FuzzSupport.h"
#include "platform/HandOverRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vorn::HandOverRead read = vorn::ReadHandOverRequest(bytes);
    if (read.Is != vorn::HandOverRead::State::Complete)
        return 0;
    // A request is whole only as long as its length says, and gives names that are
    // paths: never empty, never holding a zero byte, and the same when sent again.
    if (bytes.size() > qsizetype(4 + vorn::kMaxHandOverBody))
        __builtin_trap();
    for (const QString& path : read.Paths) {
        if (path.isEmpty() || path.contains(QChar(0)))
            __builtin_trap();
    }
    const vorn::HandOverRead again
        = vorn::ReadHandOverRequest(vorn::EncodeHandOverRequest(read.Paths));
    if (again.Is != vorn::HandOverRead::State::Complete || again.Paths != read.Paths)
        __builtin_trap();
    return 0;
}
