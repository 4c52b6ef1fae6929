#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <array>
#include <optional>

namespace vorn::zoom {

// The zoom levels a picture is looked at in, besides fit: percentages of its stored
// size. Fit is a level too, at whatever ratio the picture and the view give it.
inline constexpr std::array<int, 10> kPercents { 25, 33, 50, 67, 100, 150, 200, 300, 400, 800 };

// The view's pixels per stored pixel of a `stored` picture at `percent` (0: fitted into
// `view`, by the rule the view draws with). 0 for a picture or view without a size.
double Ratio(int percent, QSize stored, QSize view);

// The level one step in (`direction` > 0) or out (< 0) from `percent` (0: fit), whose
// ratio is `fitRatio`: the levels in the order of their ratios, fit among them at its
// own. Two levels less than 1 % apart count as one, fit before the percentage.
// Nothing past the last level either way.
std::optional<int> Step(int percent, int direction, double fitRatio);

// A `stored` picture's size on screen at `ratio`, in whole pixels.
QSize ShownSize(QSize stored, double ratio);

// The pan (the picture's top-left corner in the view) kept in range: along an axis
// where the picture is larger than the view, between view - picture and 0, so no edge
// comes away from the view's edge; along any other the picture stays at the view's
// top or left edge, as at actual size.
QPoint KeptInView(QPoint pan, QSize shown, QSize view);

// The pan after the picture's size on screen changes from `before` to `after`, such
// that the picture's point under `anchor` (view pixels) stays under it, then kept in
// range.
QPoint PanAround(QPoint pan, QSizeF before, QSizeF after, QPointF anchor, QSize view);

} // namespace vorn::zoom
