#pragma once

#include <QString>

class QImage;

namespace vorn::test {

// A small DNG file as a camera writes one: the sensor's data (128 x 96, a flat grey
// mosaic) and, when `preview` is given, that picture as the camera's preview before it.
// `orientation` is how the camera was held (the Exif numbers).
// A JPEG preview (`jpegPreview`, as cameras write them) is one complete JPEG stream;
// otherwise the preview is uncompressed.
bool WriteTestDng(
    const QString& path, const QImage* preview, int orientation = 1, bool jpegPreview = false);

} // namespace vorn::test
