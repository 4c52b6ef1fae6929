#include "WindowPlacement.h"

#include <algorithm>

namespace vorn {

WindowPlacement FirstStartPlacement(const QRect& available, const WindowPlacement& designed)
{
    if (!available.isValid())
        return { designed.Left, designed.Top, designed.Right, designed.Bottom,
            WindowPlacement::Normal };
    const auto side = [](int twoThirdsOf, int least, int most) {
        return std::min(std::max(twoThirdsOf * 2 / 3, least), most);
    };
    const int width = side(available.width(), designed.Right - designed.Left, available.width());
    const int height = side(available.height(), designed.Bottom - designed.Top, available.height());
    const int left = available.left() + (available.width() - width) / 2;
    const int top = available.top() + (available.height() - height) / 2;
    return { left, top, left + width, top + height, WindowPlacement::Normal };
}

} // namespace vorn
