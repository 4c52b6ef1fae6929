#pragma once

#include "DecodeOutcome.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace vorn {

class BackBuffer;
class ImagePlugins;
class ViewCover;

// Decodes one picture file into a buffer, choosing the decoder as the program always
// has: a name with a built-in extension by its contents (JPEG through libjpeg, the
// rest through Qt), any other by the plug-in that reads it (and fails without one). One decoder
// serves one thread at a time and keeps its file buffer between pictures, unless the
// file was a large one.
class PictureDecoder {
public:
    explicit PictureDecoder(const ImagePlugins& plugins);

    // `view`: the size of the view the picture is fitted into, in the picture's pixels
    // as drawn, and as the user sees the picture (upright, when SetUpright is on). The
    // picture then arrives at a size that still covers its fitted size instead of its
    // own: a JPEG decoded at 1/8, 1/4 or 1/2 scale (up to twice the fitted size each
    // way), any other reduced to the fitted size as it arrives. Empty (the default):
    // the picture's own size, as it is shown at actual size.
    DecodeOutcome Decode(const QString& path, BackBuffer& into,
        const AbandonFlag* abandon = nullptr, QSize view = {});

    // Whether pictures are turned upright as their Exif data says; set before Decode.
    void SetUpright(bool upright) { upright_ = upright; }

    // The memory the file buffer holds, in bytes.
    qsizetype FileBufferBytes() const { return fileBytes_.capacity(); }

    // The largest file buffer kept for the next picture: it spares a camera JPEG's
    // worth of page faults, and one large file (a 70 MB bitmap) is not held for good.
    static constexpr qsizetype kKeptFileBytes = qsizetype(16) << 20;

private:
    DecodeOutcome DecodeFile(
        const QString& path, BackBuffer& into, const AbandonFlag* abandon, QSize view);
    DecodeOutcome DecodeBytes(
        qint64 size, BackBuffer& into, const AbandonFlag* abandon, QSize view);

    const ImagePlugins& plugins_;
    bool upright_ = true;
    // The last file's bytes; the memory is kept for the next picture up to kKeptFileBytes.
    QByteArray fileBytes_;
};

} // namespace vorn
