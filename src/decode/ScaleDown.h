#pragma once

#include "ViewCover.h"

#include <cstdint>

namespace vorn {

class BackBuffer;

// Reduces a decoded picture (as stored) that has more pixels than the view shows of it
// to the size it is shown at, and gives the large memory back: the buffer then holds
// memory of the small picture's size, whatever it held before (its own, or a
// plug-in's). A picture no larger than that, or at full size, stays as it is. True when
// the picture was reduced; false too when memory is short for the small copy, which
// leaves the picture whole.
bool ScaleDown(BackBuffer& picture, const ViewCover& cover);

// The reduction itself: each destination pixel is the average of the source area it
// covers, partly covered pixels counted by the part (a box filter), which keeps fine
// detail from turning into noise as nearest-neighbour sampling would. Both are RGB32
// rows without padding; the destination is no larger than the source either way.
void AverageDown(const std::uint32_t* source, int sourceWidth, int sourceHeight,
    std::uint32_t* destination, int destinationWidth, int destinationHeight);

} // namespace vorn
