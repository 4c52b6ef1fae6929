#pragma once

#include <QSize>

#include <optional>

namespace vorn {

// The size a W x H picture is fitted to in a view of Vw x Vh: the largest with the
// picture's proportions that fits, enlarging small pictures too. Computed in doubles
// with halves rounded to even, exactly as earlier versions of the program did, so a
// picture lands on the same pixels. Nothing when either size comes out as 0.
//
// The view draws with it, and decoding uses it to know how many pixels the view will
// show of a picture.
std::optional<QSize> FittedSize(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);

} // namespace vorn
