#include "PngPlugin.h"

#include "BackBuffer.h"
#include "DibConversion.h"
#include "ImagePluginAbi.h"
#include "PictureLimits.h"

#include <QFile>
#include <QtEndian>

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
// Set while a decode that is not urgent runs: an urgent one waiting makes it stop.
thread_local const std::atomic<int>* tUrgentWaiting = nullptr;

std::int32_t AskToContinue(std::int32_t /*done*/, std::int32_t /*total*/, std::int32_t /*data*/)
{
    const bool overtaken = tUrgentWaiting != nullptr && tUrgentWaiting->load() > 0;
    return IsAbandoned(tAbandon) || overtaken ? 1 : 0;
}

// The picture's size from the PNG header, read before the plug-in is asked to decode:
// the plug-in cannot know how much memory this machine can spare.
bool HeaderFitsPictureLimit(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the plug-in reports what is wrong with it
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return true;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    return FitsPictureLimit(
        qFromBigEndian<quint32>(bytes + 16), qFromBigEndian<quint32>(bytes + 20));
}

} // namespace

PngPlugin::PngPlugin(QString libraryPath)
    : libraryPath_(std::move(libraryPath))
{
}

PngPlugin::~PngPlugin()
{
    if (library_ != nullptr)
        ::dlclose(library_);
}

bool PngPlugin::EnsureLoaded()
{
    if (!tried_) {
        tried_ = true;
        library_ = ::dlopen(QFile::encodeName(libraryPath_).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library_ != nullptr)
            getPicture_ = ::dlsym(library_, spi::kGetPictureSymbol);
    }
    return getPicture_ != nullptr;
}

void PngPlugin::TakeTurn(int priority)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto mine = waiting_.insert(priority);
    turnEnded_.wait(lock, [&] { return !busy_ && *waiting_.rbegin() == priority; });
    waiting_.erase(mine);
    busy_ = true;
}

void PngPlugin::EndTurn()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
    }
    turnEnded_.notify_all();
}

int PngPlugin::LoadPng(
    const QString& path, BackBuffer& buffer, const AbandonFlag* abandon, int priority)
{
    const bool urgent = priority >= kUrgent;
    if (!HeaderFitsPictureLimit(path))
        return kTooLarge;
    spi::LocalHandle info = nullptr;
    spi::LocalHandle pixels = nullptr;
    {
        // Plug-ins were written for one caller at a time.
        if (urgent)
            ++urgentWaiting_;
        TakeTurn(priority);
        if (urgent)
            --urgentWaiting_;
        struct Turn {
            PngPlugin& plugin;
            ~Turn() { plugin.EndTurn(); }
        } turn { *this };
        // Called off while it waited for its turn.
        if (IsAbandoned(abandon))
            return kAbandoned;
        if (!EnsureLoaded())
            return kPluginUnavailable;
        const auto getPicture = reinterpret_cast<spi::GetPictureFunction>(getPicture_);
        tAbandon = abandon;
        tUrgentWaiting = urgent ? nullptr : &urgentWaiting_;
        // Only zero counts; the result is read as 16 bits, as plug-ins were written for.
        const auto result = static_cast<qint16>(getPicture(QFile::encodeName(path).constData(), 0,
            spi::kSpiInputFile, &info, &pixels, AskToContinue, 0));
        tAbandon = nullptr;
        tUrgentWaiting = nullptr;
        if (result != 0)
            return result == spi::SpiAborted && !urgent ? kAbandoned : result;
    }

    const bool copied = CopyDibToBuffer(spi::LocalBlockLock(info), spi::LocalBlockSize(info),
        spi::LocalBlockLock(pixels), spi::LocalBlockSize(pixels), buffer);
    spi::LocalBlockUnlock(info);
    spi::LocalBlockUnlock(pixels);
    spi::LocalBlockFree(info);
    spi::LocalBlockFree(pixels);
    return copied ? 0 : kBitmapUnreadable;
}

} // namespace vorn
