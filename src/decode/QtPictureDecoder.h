#pragma once

#include <QByteArray>

namespace vorn {

class BackBuffer;

// Decodes BMP and GIF pictures (and any other kind Qt reads, for a file whose name
// does not match its contents) with Qt's image readers. A GIF shows its first frame;
// transparent parts are laid over the same grey as in PNG pictures.
bool DecodeWithQt(const QByteArray& data, BackBuffer& buffer);

} // namespace vorn
