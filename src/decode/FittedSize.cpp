/*
 * Scales a picture to the view's full width or full height, whichever is reached first, and
 * derives the other side from the picture's proportions.
 */
#include "FittedSize.h"

#include <algorithm>
#include <cmath>

namespace vorn {

std::optional<QSize> FittedSize(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
{
    if (pictureWidth <= 0 || viewWidth <= 0 || pictureHeight <= 0 || viewHeight <= 0)
        return std::nullopt;
    const double pictureAspect = double(pictureHeight) / pictureWidth;
    const double viewAspect = double(viewHeight) / viewWidth;
    double width = 0;
    double height = 0;
    // A 4000 x 3000 picture in a 1000 x 1000 view compares 1 with 0.75, so it takes the full width
    // and a height of 750.
    if (viewAspect >= pictureAspect) {
        width = viewWidth;
        height = std::nearbyint(width * pictureAspect);
    } else {
        height = viewHeight;
        width = std::nearbyint(height / pictureAspect);
    }
    // A very thin picture can round to 0: 10000 x 1 in a 100 x 100 view has height 0.01.
    if (width < 1 || height < 1)
        return std::nullopt;
    return QSize(std::min(int(width), viewWidth), std::min(int(height), viewHeight));
}

} // namespace vorn
