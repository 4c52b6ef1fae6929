#include "ZoomSteps.h"

#include "decode/FittedSize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn::zoom {

namespace {

// Levels closer than this (as a share of the smaller ratio) are one step: fit at
// 33.2 % is not followed by 33 %.
constexpr double kSameLevel = 0.01;

bool Above(double ratio, double than)
{
    return ratio > than * (1 + kSameLevel);
}

int Nearest(double v)
{
    return int(std::nearbyint(v)); // halves to even, as the pan always rounded
}

} // namespace

double Ratio(int percent, QSize stored, QSize view)
{
    if (stored.isEmpty())
        return 0;
    if (percent != 0)
        return percent / 100.0;
    const std::optional<QSize> fitted
        = FittedSize(stored.width(), stored.height(), view.width(), view.height());
    return fitted ? double(fitted->height()) / stored.height() : 0;
}

std::optional<int> Step(int percent, int direction, double fitRatio)
{
    const double current = percent == 0 ? fitRatio : percent / 100.0;
    // Fit first, so that of two levels at the same ratio fit is the one taken.
    std::vector<std::pair<int, double>> levels;
    if (fitRatio > 0)
        levels.emplace_back(0, fitRatio);
    for (const int step : kPercents)
        levels.emplace_back(step, step / 100.0);
    std::optional<std::pair<int, double>> best;
    for (const auto& level : levels) {
        const bool beyond
            = direction > 0 ? Above(level.second, current) : Above(current, level.second);
        if (!beyond || level.first == percent)
            continue;
        const bool nearer = !best
            || (direction > 0 ? Above(best->second, level.second)
                              : Above(level.second, best->second));
        if (nearer)
            best = level;
    }
    if (!best)
        return std::nullopt;
    return best->first;
}

QSize ShownSize(QSize stored, double ratio)
{
    return QSize(std::max(1, Nearest(stored.width() * ratio)),
        std::max(1, Nearest(stored.height() * ratio)));
}

QPoint KeptInView(QPoint pan, QSize shown, QSize view)
{
    auto axis = [](int at, int picture, int length) {
        if (picture <= length)
            return 0;
        return std::clamp(at, length - picture, 0);
    };
    return QPoint(
        axis(pan.x(), shown.width(), view.width()), axis(pan.y(), shown.height(), view.height()));
}

QPoint PanAround(QPoint pan, QSizeF before, QSizeF after, QPointF anchor, QSize view)
{
    if (before.isEmpty())
        return KeptInView(pan, after.toSize(), view);
    // Where the anchor lies on the picture, as a share of its width and height.
    const double u = (anchor.x() - pan.x()) / before.width();
    const double v = (anchor.y() - pan.y()) / before.height();
    const QPoint moved(
        Nearest(anchor.x() - u * after.width()), Nearest(anchor.y() - v * after.height()));
    return KeptInView(moved, QSize(Nearest(after.width()), Nearest(after.height())), view);
}

} // namespace vorn::zoom
