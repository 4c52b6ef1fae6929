#include "ThumbnailDecoder.h"

#include "JpegDecoder.h"
#include "PictureDecoder.h"
#include "PictureOrientation.h"
#include "ScaleDown.h"
#include "ViewCover.h"
#include "core/PictureFormats.h"
#include "platform/PosixFiles.h"

#include <algorithm>
#include <cmath>
#include <libexif/exif-data.h>

namespace vorn {

namespace {

// The Exif block is the first APP1 segment, within the first 64 KB and a little.
constexpr qint64 kExifReach = 128 * 1024;

// The largest file kept in the buffer for the next thumbnail.
constexpr qsizetype kKeptFileBytes = qsizetype(16) << 20;

} // namespace

ThumbnailDecoder::ThumbnailDecoder(PictureDecoder& pictures)
    : pictures_(pictures)
{
}

QSize ThumbnailDecoder::ThumbnailSizeOf(QSize picture, int side)
{
    if (picture.isEmpty() || side <= 0)
        return {};
    if (picture.width() <= side && picture.height() <= side)
        return picture;
    const double scale = std::min(double(side) / picture.width(), double(side) / picture.height());
    return { std::clamp(int(std::lround(picture.width() * scale)), 1, side),
        std::clamp(int(std::lround(picture.height() * scale)), 1, side) };
}

bool ThumbnailDecoder::EmbeddedServes(QSize embedded, QSize stored, int side)
{
    if (embedded.isEmpty() || stored.isEmpty())
        return false;
    const QSize wanted = ThumbnailSizeOf(stored, side);
    if (embedded.width() < wanted.width() || embedded.height() < wanted.height())
        return false;
    // The embedded picture reduced to the thumbnail's width must have its height, give
    // or take the pixel each side loses to rounding.
    const double height = double(embedded.height()) * stored.width() / embedded.width();
    return std::abs(height - stored.height()) <= 2.0 * stored.width() / embedded.width();
}

DecodeOutcome ThumbnailDecoder::Make(
    const QString& path, BackBuffer& into, const AbandonFlag* abandon, int side)
{
    into.Clear();
    if (side <= 0)
        return DecodeOutcome::Failed;
    static const PictureFormats builtIn;
    if (builtIn.Matches(path)) {
        const qint64 read = ReadWholeFile(path, fileBytes_);
        DecodeOutcome outcome = DecodeOutcome::Failed;
        const auto* data = reinterpret_cast<const uchar*>(fileBytes_.constData());
        // CMYK ones go to Qt's reader, as for the view.
        if (read > 0 && JpegDecoder::LooksLikeJpeg(data, read)
            && !JpegDecoder::IsCmyk(data, read)) {
            outcome = MakeFromJpeg(read, into, abandon, side);
            if (fileBytes_.capacity() > kKeptFileBytes)
                fileBytes_ = QByteArray();
            return outcome;
        }
        if (fileBytes_.capacity() > kKeptFileBytes)
            fileBytes_ = QByteArray();
    }
    // Everything else as the view would have it, for a view of the thumbnail's size.
    pictures_.SetUpright(true);
    const DecodeOutcome outcome = pictures_.Decode(path, work_, abandon, QSize(side, side));
    if (outcome != DecodeOutcome::Decoded)
        return outcome;
    return FitInto(into, side, work_.StoredSize()) ? DecodeOutcome::Decoded : DecodeOutcome::Failed;
}

DecodeOutcome ThumbnailDecoder::MakeFromJpeg(
    qint64 size, BackBuffer& into, const AbandonFlag* abandon, int side)
{
    const auto* data = reinterpret_cast<const uchar*>(fileBytes_.constData());
    const std::optional<QSize> stored = JpegDecoder::StoredSize(data, size);
    if (!stored || stored->isEmpty())
        return DecodeOutcome::Failed;
    const int orientation = JpegOrientation(data, size);
    const bool sideways = orientation >= 5 && orientation <= 8;

    // The camera's own small picture, when it will do.
    if (ExifData* exif = exif_data_new_from_data(data, unsigned(std::min(size, kExifReach)))) {
        bool used = false;
        if (exif->data != nullptr && exif->size > 0
            && JpegDecoder::LooksLikeJpeg(exif->data, exif->size)) {
            const std::optional<QSize> embedded = JpegDecoder::StoredSize(exif->data, exif->size);
            if (embedded && EmbeddedServes(*embedded, *stored, side)
                && JpegDecoder::Decode(exif->data, exif->size, work_, abandon)
                    == DecodeOutcome::Decoded
                && TurnUpright(work_, orientation)) {
                used = FitInto(into, side, sideways ? stored->transposed() : *stored);
            }
        }
        exif_data_unref(exif);
        if (used)
            return DecodeOutcome::Decoded;
    }
    if (IsAbandoned(abandon))
        return DecodeOutcome::Abandoned;
    const DecodeOutcome outcome = JpegDecoder::Decode(
        data, size, work_, abandon, ViewCover::ForOrientation(QSize(side, side), orientation));
    if (outcome != DecodeOutcome::Decoded)
        return outcome;
    if (!TurnUpright(work_, orientation))
        return DecodeOutcome::Failed;
    return FitInto(into, side, work_.StoredSize()) ? DecodeOutcome::Decoded : DecodeOutcome::Failed;
}

bool ThumbnailDecoder::FitInto(BackBuffer& into, int side, QSize stored)
{
    if (work_.IsEmpty())
        return false;
    // The thumbnail's proportions are the picture's own, whatever a camera's small
    // picture rounded them to.
    const QSize decoded(work_.Width(), work_.Height());
    const QSize target
        = ThumbnailSizeOf(stored.isEmpty() ? decoded : stored, side).boundedTo(decoded);
    std::uint32_t* pixels = into.Allocate(target.width(), target.height());
    if (pixels == nullptr)
        return false;
    AverageDown(
        work_.Pixels(), work_.Width(), work_.Height(), pixels, target.width(), target.height());
    into.SetStoredSize(stored.isEmpty() ? target : stored.expandedTo(target));
    work_.Clear();
    return true;
}

} // namespace vorn
