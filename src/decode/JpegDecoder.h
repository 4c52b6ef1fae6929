#pragma once

#include "DecodeOutcome.h"

#include <QtGlobal>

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

    // Decodes `size` bytes of JPEG data. A damaged or truncated file (a warning
    // counts like an error), or one too large to hold, fails.
    static DecodeOutcome Decode(const unsigned char* data, qint64 size, BackBuffer& buffer,
        const AbandonFlag* abandon = nullptr);
};

} // namespace vorn
