#include "PngPlugin.h"

#include "BackBuffer.h"
#include "DibConversion.h"
#include "ImagePluginAbi.h"

#include <QFile>

#include <dlfcn.h>
#include <utility>

namespace vorn {

namespace {

constexpr int kPluginUnavailable = -100;
constexpr int kBitmapUnreadable = -101;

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

int PngPlugin::LoadPng(const QString& path, BackBuffer& buffer)
{
    if (!EnsureLoaded())
        return kPluginUnavailable;
    const auto getPicture = reinterpret_cast<spi::GetPictureFunction>(getPicture_);

    spi::LocalHandle info = nullptr;
    spi::LocalHandle pixels = nullptr;
    // Only zero counts; the result is read as 16 bits, as plug-ins were written for.
    const auto result = static_cast<qint16>(getPicture(
        QFile::encodeName(path).constData(), 0, spi::kSpiInputFile, &info, &pixels, nullptr, 0));
    if (result != 0)
        return result;

    const bool copied = CopyDibToBuffer(spi::LocalBlockLock(info), spi::LocalBlockSize(info),
        spi::LocalBlockLock(pixels), spi::LocalBlockSize(pixels), buffer);
    spi::LocalBlockUnlock(info);
    spi::LocalBlockUnlock(pixels);
    spi::LocalBlockFree(info);
    spi::LocalBlockFree(pixels);
    return copied ? 0 : kBitmapUnreadable;
}

} // namespace vorn
