#pragma once

#include <QSize>

#include <optional>

namespace vorn {

// What a picture is decoded for. A picture fitted into a view shows no more pixels
// than its fitted size, so it is decoded at (or reduced to) a size that still covers
// that instead of its own: a 24-megapixel photo shown in 1100 x 750 then takes 6 MB
// instead of 96, and less time to decode.
//
// The view is given as the user sees the picture, upright. A picture stored on its
// side (Exif orientation 5 to 8) is turned only after decoding, so decoders, which see
// it as stored, fit its stored width to the view's height; the fitted size is still
// computed for the upright picture, as the view computes it, and then turned back.
class ViewCover {
public:
    // The picture at its full size, as it is shown at actual size.
    ViewCover() = default;

    // `view` empty is full size. `sideways`: the picture is turned a quarter after
    // decoding.
    ViewCover(QSize view, bool sideways);

    // For a picture turned upright as Exif `orientation` says after decoding (1, or
    // any value out of range: not turned).
    static ViewCover ForOrientation(QSize view, int orientation);

    bool IsFullSize() const { return view_.isEmpty(); }

    // The size a picture stored as `stored` is shown at, in its stored orientation.
    // Nothing at full size, and nothing for a picture the view cannot show (so far from
    // the view's proportions that it fits into less than a pixel), which is then
    // decoded whole as before.
    std::optional<QSize> StoredTarget(QSize stored) const;

    // Whether a copy of the picture reduced to `reduced` (stored orientation) still has
    // at least as many pixels across and down as the view shows of it.
    bool IsCoveredBy(QSize stored, QSize reduced) const;

private:
    QSize view_;
    bool sideways_ = false;
};

} // namespace vorn
