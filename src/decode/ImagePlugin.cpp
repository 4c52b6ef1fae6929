#include "ImagePlugin.h"

#include "BackBuffer.h"
#include "DibConversion.h"
#include "ImagePluginAbi.h"
#include "PictureLimits.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <dlfcn.h>
#include <utility>

namespace vorn {

namespace {

constexpr int kPluginUnavailable = -100;
constexpr int kBitmapUnreadable = -101;
constexpr int kTooLarge = -102;

// The decode under way on this thread may be called off through its flag; the
// plug-in's callback carries only a number, so the flag waits here.
thread_local const AbandonFlag* tAbandon = nullptr;

std::int32_t AskToContinue(std::int32_t /*done*/, std::int32_t /*total*/, std::int32_t /*data*/)
{
    return IsAbandoned(tAbandon) ? 1 : 0;
}

// The picture's size from the PNG header, read before the plug-in is asked to decode:
// the plug-in cannot know how much memory this machine can spare.
bool HeaderFitsPictureLimit(const QString& path)
{
    // A file that cannot be read is the plug-in's to report.
    const QByteArray head = ReadFileHead(path, 24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return true;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    return FitsPictureLimit(
        qFromBigEndian<quint32>(bytes + 16), qFromBigEndian<quint32>(bytes + 20));
}

} // namespace

ImagePlugin::ImagePlugin(QString libraryPath, QStringList extensions)
    : libraryPath_(std::move(libraryPath))
    , extensions_(std::move(extensions))
{
}

bool ImagePlugin::ReadsName(const QString& path) const
{
    return std::any_of(extensions_.begin(), extensions_.end(),
        [&path](const QString& ending) { return path.endsWith(ending, Qt::CaseInsensitive); });
}

bool ImagePlugin::Reads(const QString& path, const QByteArray& head)
{
    if (!ReadsName(path))
        return false;
    if (!EnsureLoaded())
        return false;
    if (isSupported_ == nullptr)
        return true;
    QByteArray padded = head.left(int(spi::kHeadBytes));
    padded.append(qsizetype(spi::kHeadBytes) - padded.size(), '\0');
    return reinterpret_cast<spi::IsSupportedFunction>(isSupported_)(
               EncodeFileName(path).constData(), padded.constData())
        != 0;
}

// The library stays loaded until the process ends: one whose worker threads may
// still run (LibRaw's OpenMP pool) must not be unmapped under them as the program
// quits, and what its globals hold stays theirs.
ImagePlugin::~ImagePlugin() = default;

bool ImagePlugin::EnsureLoaded()
{
    // Any thread may be first to ask.
    std::call_once(loaded_, [this] {
        library_ = ::dlopen(EncodeFileName(libraryPath_).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library_ != nullptr) {
            getPicture_ = ::dlsym(library_, spi::kGetPictureSymbol);
            isSupported_ = ::dlsym(library_, spi::kIsSupportedSymbol);
            getOrientation_ = ::dlsym(library_, spi::kGetPictureOrientationSymbol);
        }
    });
    return getPicture_ != nullptr;
}

int ImagePlugin::LoadPicture(
    const QString& path, BackBuffer& buffer, const AbandonFlag* abandon, int* orientation)
{
    if (orientation != nullptr)
        *orientation = 1;
    if (!HeaderFitsPictureLimit(path))
        return kTooLarge;
    spi::LocalHandle info = nullptr;
    spi::LocalHandle pixels = nullptr;
    {
        // Plug-ins were written for one caller at a time.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (IsAbandoned(abandon))
            return kAbandoned;
        if (!EnsureLoaded())
            return kPluginUnavailable;
        const auto getPicture = reinterpret_cast<spi::GetPictureFunction>(getPicture_);
        tAbandon = abandon;
        // Only zero counts; the result is read as 16 bits, as plug-ins were written for.
        const auto result = static_cast<qint16>(getPicture(EncodeFileName(path).constData(), 0,
            spi::kSpiInputFile, &info, &pixels, AskToContinue, 0));
        tAbandon = nullptr;
        if (result != 0)
            return result == spi::SpiAborted && IsAbandoned(abandon) ? kAbandoned : result;
        if (orientation != nullptr && getOrientation_ != nullptr) {
            const std::int32_t given = reinterpret_cast<spi::GetPictureOrientationFunction>(
                getOrientation_)(EncodeFileName(path).constData());
            *orientation = given >= 1 && given <= 8 ? given : 1;
        }
    }

    void* bits = spi::LocalBlockLock(pixels);
    // A bitmap already as the buffer holds pictures becomes its memory: a camera's
    // 96 MB is neither copied nor faulted in twice.
    if (const std::optional<QSize> size = BufferReadyDibSize(spi::LocalBlockLock(info),
            spi::LocalBlockSize(info), bits, spi::LocalBlockSize(pixels));
        size
        && buffer.Adopt(static_cast<std::uint32_t*>(bits), size->width(), size->height(),
            [](std::uint32_t* adopted) { spi::LocalBlockFree(spi::LocalBlockOf(adopted)); })) {
        spi::LocalBlockFree(info);
        return 0;
    }
    const bool copied = CopyDibToBuffer(spi::LocalBlockLock(info), spi::LocalBlockSize(info), bits,
        spi::LocalBlockSize(pixels), buffer);
    spi::LocalBlockUnlock(info);
    spi::LocalBlockUnlock(pixels);
    spi::LocalBlockFree(info);
    spi::LocalBlockFree(pixels);
    return copied ? 0 : kBitmapUnreadable;
}

} // namespace vorn
