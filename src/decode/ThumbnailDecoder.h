#pragma once

#include "BackBuffer.h"
#include "DecodeOutcome.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace vorn {

class PictureDecoder;

// Makes a thumbnail of a picture file: at most `side` pixels each way, its proportions
// kept, never larger than the picture, upright as its Exif data says (as the shared
// thumbnail cache wants them, whatever the view's option), reduced with a box filter.
// A camera JPEG gives the thumbnail stored in its Exif data when that is at least as
// large as wanted and of the picture's proportions (cameras pad some with black bars),
// else its pixels decoded at an eighth; other kinds are decoded for a view of `side` x
// `side` (a RAW file gives its camera's preview). One decoder serves one thread.
class ThumbnailDecoder {
public:
    explicit ThumbnailDecoder(PictureDecoder& pictures);

    // The thumbnail into `into`, with the picture's stored size (BackBuffer::StoredSize).
    DecodeOutcome Make(const QString& path, BackBuffer& into, const AbandonFlag* abandon, int side);

    // Whether a thumbnail stored in a file, of size `embedded`, may stand for the
    // picture of size `stored` at `side`: large enough, and of the same proportions to
    // within a pixel or two of rounding.
    static bool EmbeddedServes(QSize embedded, QSize stored, int side);

    // The size a picture of size `picture` is reduced to for `side`.
    static QSize ThumbnailSizeOf(QSize picture, int side);

private:
    DecodeOutcome MakeFromJpeg(qint64 size, BackBuffer& into, const AbandonFlag* abandon, int side);
    bool FitInto(BackBuffer& into, int side, QSize stored);

    PictureDecoder& pictures_;
    BackBuffer work_; // the picture before its last reduction
    QByteArray fileBytes_;
};

} // namespace vorn
