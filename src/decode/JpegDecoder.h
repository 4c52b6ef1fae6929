#pragma once

#include "DecodeOutcome.h"
#include "ViewCover.h"

#include <QSize>
#include <QtGlobal>

#include <optional>

namespace vorn {

class BackBuffer;

// Decodes JPEG files with libjpeg-turbo straight into a buffer's memory, a few rows
// at a time, so a decode nobody wants any more can stop half-way. For a 24-megapixel
// camera picture this takes about 118 ms, against 200 ms for Qt's reader into a new
// image. One decoder serves one thread at a time.
class JpegDecoder {
public:
    // True when the data starts like a JPEG file (the SOI marker).
    static bool LooksLikeJpeg(const unsigned char* data, qint64 size);

    // True for a CMYK (or YCCK) JPEG, as print workflows make them: libjpeg decodes
    // those only to CMYK, so they go to Qt's reader instead.
    static bool IsCmyk(const unsigned char* data, qint64 size);

    // The size of the picture as stored, from its header alone; nothing when the header
    // cannot be read.
    static std::optional<QSize> StoredSize(const unsigned char* data, qint64 size);

    // Decodes `size` bytes of JPEG data, as stored (the caller turns it upright). A
    // damaged or truncated file (a warning counts like an error), or one too large to
    // hold, fails. With a view to cover, the picture comes out at DecodedSize.
    static DecodeOutcome Decode(const unsigned char* data, qint64 size, BackBuffer& buffer,
        const AbandonFlag* abandon = nullptr, const ViewCover& cover = {});

    // The size a picture stored as `stored` is decoded at: the smallest of 1/8, 1/4,
    // 1/2 and all of it that still covers the view (libjpeg's scaled decoding, which
    // averages each 8 x 8 block into 1, 2 x 2 or 4 x 4 pixels as it goes, so the
    // pixels left out are never made at all), sides rounded up as libjpeg rounds them.
    static QSize DecodedSize(QSize stored, const ViewCover& cover);
};

} // namespace vorn
