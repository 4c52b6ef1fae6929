#include "PictureDecoder.h"

#include "BackBuffer.h"
#include "ImagePluginAbi.h"
#include "ImagePlugins.h"
#include "JpegDecoder.h"
#include "PictureOrientation.h"
#include "QtPictureDecoder.h"
#include "ScaleDown.h"
#include "ViewCover.h"
#include "core/PictureFormats.h"
#include "platform/PosixFiles.h"

namespace vorn {

PictureDecoder::PictureDecoder(const ImagePlugins& plugins)
    : plugins_(plugins)
{
}

DecodeOutcome PictureDecoder::Decode(
    const QString& path, BackBuffer& into, const AbandonFlag* abandon, QSize view)
{
    into.Clear();
    // Linux names keep their case, so PHOTO.JPG is a JPEG too.
    static const PictureFormats builtIn;
    if (builtIn.Matches(path))
        return DecodeFile(path, into, abandon, view);
    ImagePlugin* plugin = plugins_.For(path);
    if (plugin == nullptr) {
        NoteDecodeFailure(DecodeFailure::Unsupported);
        return DecodeOutcome::Failed;
    }
    int orientation = 1;
    const int result
        = plugin->LoadPicture(path, into, abandon, upright_ ? &orientation : nullptr);
    if (result == 0) {
        // Reduced before it is turned: turning copies the picture.
        ScaleDown(into, ViewCover::ForOrientation(view, orientation));
        if (TurnUpright(into, orientation))
            return DecodeOutcome::Decoded;
    }
    into.Clear();
    if (result == spi::SpiOutOfMemory)
        NoteDecodeFailure(DecodeFailure::TooLarge);
    return result == ImagePlugin::kAbandoned ? DecodeOutcome::Abandoned : DecodeOutcome::Failed;
}

DecodeOutcome PictureDecoder::DecodeFile(
    const QString& path, BackBuffer& into, const AbandonFlag* abandon, QSize view)
{
    // The file is read into a buffer kept between pictures, never mapped: a map would
    // kill the program (SIGBUS) when another program cut the file short while it is
    // decoded. A file that shrinks while it is read is simply a short, failed one.
    const qint64 read = ReadWholeFile(path, fileBytes_);
    DecodeOutcome outcome = DecodeOutcome::Failed;
    if (read > 0)
        outcome = IsAbandoned(abandon) ? DecodeOutcome::Abandoned
                                       : DecodeBytes(read, into, abandon, view);
    if (fileBytes_.capacity() > kKeptFileBytes)
        fileBytes_ = QByteArray();
    if (outcome != DecodeOutcome::Decoded)
        into.Clear();
    return outcome;
}

DecodeOutcome PictureDecoder::DecodeBytes(
    qint64 size, BackBuffer& into, const AbandonFlag* abandon, QSize view)
{
    const auto* data = reinterpret_cast<const uchar*>(fileBytes_.constData());
    const bool jpeg = JpegDecoder::LooksLikeJpeg(data, size);
    // Known before decoding: a picture stored on its side covers the view turned.
    const int orientation = jpeg && upright_ ? JpegOrientation(data, size) : 1;
    const ViewCover cover = ViewCover::ForOrientation(view, orientation);
    DecodeOutcome outcome = DecodeOutcome::Failed;
    if (jpeg && !JpegDecoder::IsCmyk(data, size))
        outcome = JpegDecoder::Decode(data, size, into, abandon, cover);
    else if (DecodeWithQt(QByteArray::fromRawData(fileBytes_.constData(), size), into, cover))
        outcome = DecodeOutcome::Decoded;
    if (outcome == DecodeOutcome::Decoded && !TurnUpright(into, orientation))
        outcome = DecodeOutcome::Failed;
    return outcome;
}

} // namespace vorn
