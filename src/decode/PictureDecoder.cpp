#include "PictureDecoder.h"

#include "BackBuffer.h"
#include "ImagePluginAbi.h"
#include "ImagePlugins.h"
#include "JpegDecoder.h"
#include "PictureOrientation.h"
#include "QtPictureDecoder.h"
#include "core/PictureFormats.h"
#include "platform/PosixFiles.h"

namespace vorn {

PictureDecoder::PictureDecoder(const ImagePlugins& plugins)
    : plugins_(plugins)
{
}

DecodeOutcome PictureDecoder::Decode(
    const QString& path, BackBuffer& into, const AbandonFlag* abandon, int priority)
{
    into.Clear();
    // Linux names keep their case, so PHOTO.JPG is a JPEG too.
    static const PictureFormats builtIn;
    if (builtIn.Matches(path))
        return DecodeFile(path, into, abandon);
    ImagePlugin* plugin = plugins_.For(path);
    if (plugin == nullptr) {
        NoteDecodeFailure(DecodeFailure::Unsupported);
        return DecodeOutcome::Failed;
    }
    int orientation = 1;
    const int result
        = plugin->LoadPicture(path, into, abandon, priority, upright_ ? &orientation : nullptr);
    if (result == 0 && TurnUpright(into, orientation))
        return DecodeOutcome::Decoded;
    into.Clear();
    if (result == spi::SpiOutOfMemory)
        NoteDecodeFailure(DecodeFailure::TooLarge);
    return result == ImagePlugin::kAbandoned ? DecodeOutcome::Abandoned : DecodeOutcome::Failed;
}

DecodeOutcome PictureDecoder::DecodeFile(
    const QString& path, BackBuffer& into, const AbandonFlag* abandon)
{
    // The file is read into a buffer kept between pictures, never mapped: a map would
    // kill the program (SIGBUS) when another program cut the file short while it is
    // decoded. A file that shrinks while it is read is simply a short, failed one.
    const qint64 read = ReadWholeFile(path, fileBytes_);
    if (read <= 0)
        return DecodeOutcome::Failed;
    if (IsAbandoned(abandon))
        return DecodeOutcome::Abandoned;
    const auto* data = reinterpret_cast<const uchar*>(fileBytes_.constData());
    DecodeOutcome outcome = DecodeOutcome::Failed;
    const bool jpeg = JpegDecoder::LooksLikeJpeg(data, read);
    if (jpeg && !JpegDecoder::IsCmyk(data, read))
        outcome = JpegDecoder::Decode(data, read, into, abandon);
    else if (DecodeWithQt(QByteArray::fromRawData(fileBytes_.constData(), read), into))
        outcome = DecodeOutcome::Decoded;
    if (outcome == DecodeOutcome::Decoded && jpeg && upright_
        && !TurnUpright(into, JpegOrientation(data, read)))
        outcome = DecodeOutcome::Failed;
    if (outcome != DecodeOutcome::Decoded)
        into.Clear();
    return outcome;
}

} // namespace vorn
