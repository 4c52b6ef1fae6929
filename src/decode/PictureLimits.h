#pragma once

#include <QtGlobal>

namespace vorn {

// The most pixels a picture may have to be decoded: 150 megapixels (the largest
// camera pictures have about 102), or less where the machine's memory could not hold
// the decoder's copy and the back buffer together with room to spare. Every decoder
// refuses a larger picture as a failed load before it allocates a full-size buffer,
// so a tiny file that declares a huge picture cannot take gigabytes.
qint64 MaxPicturePixels();

// The same limit, for a picture of `width` by `height` (either may be absurd).
bool FitsPictureLimit(qint64 width, qint64 height);

} // namespace vorn
