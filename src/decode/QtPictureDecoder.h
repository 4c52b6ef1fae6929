#pragma once

#include "ViewCover.h"

#include <QByteArray>

namespace vorn {

class BackBuffer;

// Decodes BMP and GIF pictures (and any other kind Qt reads, for a file whose name
// does not match its contents) with Qt's image readers. A GIF shows its first frame;
// transparent parts are laid over the same grey as in PNG pictures.
//
// With a view to cover, the picture arrives at the size it is shown at (stored
// orientation): Qt's reader reduces it (QImageReader::setScaledSize, area averaging)
// before it reaches the buffer, so the buffer never holds it at full size, and JPEG
// files it reads (CMYK ones) are decoded at a smaller scale as well.
bool DecodeWithQt(const QByteArray& data, BackBuffer& buffer, const ViewCover& cover = {});

} // namespace vorn
