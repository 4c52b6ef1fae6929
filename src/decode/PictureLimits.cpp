#include "PictureLimits.h"

#include "DecodeOutcome.h"
#include "ImagePluginAbi.h"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace vorn {

qint64 MaxPicturePixels()
{
    static const qint64 limit = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0)
            return qint64(spi::kMaxPicturePixels);
        // Four bytes a pixel for the back buffer, as many for the decoder's own copy,
        // and half the memory left for everything else.
        constexpr qint64 kBytesPerPixelBudget = 16;
        const qint64 memory = qint64(pages) * qint64(pageSize);
        return std::min<qint64>(spi::kMaxPicturePixels, memory / kBytesPerPixelBudget);
    }();
    return limit;
}

bool FitsPictureLimit(qint64 width, qint64 height)
{
    if (width > 0 && height > 0 && width > MaxPicturePixels() / height) {
        NoteDecodeFailure(DecodeFailure::TooLarge);
        return false;
    }
    return width > 0 && height > 0;
}

namespace {
thread_local DecodeFailure tLastFailure = DecodeFailure::None;
}

void NoteDecodeFailure(DecodeFailure failure)
{
    tLastFailure = failure;
}

DecodeFailure TakeDecodeFailure()
{
    return std::exchange(tLastFailure, DecodeFailure::None);
}

} // namespace vorn
