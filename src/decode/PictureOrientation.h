#pragma once

#include <QtGlobal>

namespace vorn {

class BackBuffer;

// How a camera or phone says a picture is to be turned and mirrored to be seen upright:
// the Exif orientation, 1 (as stored) to 8.
//
// The orientation of a JPEG file's bytes, read from its Exif data by libexif; 1 when
// it has none or an unknown one.
int JpegOrientation(const uchar* data, qint64 size);

// Turns and mirrors the picture in the buffer so that it stands as orientation
// `orientation` says; its width and height trade places for 5 to 8. False when memory
// is short for the turned copy (the buffer is then as it was).
bool TurnUpright(BackBuffer& picture, int orientation);

} // namespace vorn
