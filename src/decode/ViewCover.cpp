#include "ViewCover.h"

#include "FittedSize.h"

namespace vorn {

ViewCover::ViewCover(QSize view, bool sideways)
    : view_(view)
    , sideways_(sideways)
{
}

ViewCover ViewCover::ForOrientation(QSize view, int orientation)
{
    return ViewCover(view, orientation >= 5 && orientation <= 8);
}

std::optional<QSize> ViewCover::StoredTarget(QSize stored) const
{
    if (IsFullSize() || stored.isEmpty())
        return std::nullopt;
    // Fitted as the view will fit the upright picture: the same rounding, to the pixel.
    const QSize upright = sideways_ ? stored.transposed() : stored;
    const std::optional<QSize> fitted
        = FittedSize(upright.width(), upright.height(), view_.width(), view_.height());
    if (!fitted)
        return std::nullopt;
    return sideways_ ? fitted->transposed() : *fitted;
}

bool ViewCover::IsCoveredBy(QSize stored, QSize reduced) const
{
    const QSize wanted = StoredTarget(stored).value_or(stored);
    return reduced.width() >= wanted.width() && reduced.height() >= wanted.height();
}

} // namespace vorn
