#pragma once

// The most pixels a plug-in decodes a picture to: the program's own limit. The fuzz
// targets build the plug-ins with a far smaller one (VORN_PLUGIN_MAX_PIXELS), so that a
// few bytes claiming a vast picture cost a run milliseconds rather than seconds, and
// the fuzzer's time goes to the code around the libraries instead of to filling pixels.

#include "decode/ImagePluginAbi.h"

namespace vorn::spi {

#ifdef VORN_PLUGIN_MAX_PIXELS
inline constexpr std::int64_t kPluginMaxPixels = VORN_PLUGIN_MAX_PIXELS;
#else
inline constexpr std::int64_t kPluginMaxPixels = kMaxPicturePixels;
#endif
static_assert(kPluginMaxPixels > 0 && kPluginMaxPixels <= kMaxPicturePixels);

} // namespace vorn::spi
