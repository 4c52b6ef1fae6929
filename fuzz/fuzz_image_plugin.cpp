// Any file handed to an image plug-in as the program hands it over: IsSupported on its
// head, GetPicture, GetPictureOrientation where the plug-in has it, and the bitmap it
// returns taken into the back buffer and reduced for a small view. Built once for each
// plug-in, with the plug-in's source linked in, so that its own code is fuzzed with
// coverage.
#include "FuzzSupport.h"
#include "decode/BackBuffer.h"
#include "decode/DibConversion.h"
#include "decode/ImagePluginAbi.h"
#include "decode/ScaleDown.h"

#include <QByteArray>

#include <algorithm>

extern "C" {
std::int32_t IsSupported(const char* name, const void* head);
std::int32_t GetPicture(const char* input, std::int32_t offset, std::uint32_t flags,
    vorn::spi::LocalHandle* info, vorn::spi::LocalHandle* pixels,
    vorn::spi::SpiProgressCallback progress, std::int32_t data);
// Not every plug-in has it.
__attribute__((weak)) std::int32_t GetPictureOrientation(const char* input);
}

// A leak within a library under a plug-in is the library's own (AV1 pictures leak a
// few bytes in Debian's dav1d); the plug-in's leaks must not hide among them.
extern "C" const char* __lsan_default_suppressions() // NOLINT(bugprone-reserved-identifier)
{
    return "leak:libdav1d.so\n";
}

namespace {

// Asked as the program asks: now and then, and never to stop.
std::int32_t KeepGoing(std::int32_t /*done*/, std::int32_t /*total*/, std::int32_t /*data*/)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = vorn::fuzz::ScratchFolder() + QStringLiteral("input");
    static const QByteArray native = QFile::encodeName(path);
    if (!vorn::fuzz::WriteScratchFile(path, data, size))
        return 0;

    // The program pads a short head with zeros.
    QByteArray head(qsizetype(vorn::spi::kHeadBytes), '\0');
    std::copy_n(data, std::min(size, vorn::spi::kHeadBytes), head.begin());
    IsSupported(native.constData(), head.constData());

    vorn::spi::LocalHandle info = nullptr;
    vorn::spi::LocalHandle pixels = nullptr;
    if (GetPicture(native.constData(), 0, vorn::spi::kSpiInputFile, &info, &pixels, KeepGoing, 0)
        != vorn::spi::SpiSuccess)
        return 0;
    const std::int32_t orientation
        = GetPictureOrientation != nullptr ? GetPictureOrientation(native.constData()) : 1;
    if (orientation < 1 || orientation > 8)
        __builtin_trap();
    const void* header = vorn::spi::LocalBlockLock(info);
    const void* bits = vorn::spi::LocalBlockLock(pixels);
    const std::size_t headerSize = vorn::spi::LocalBlockSize(info);
    const std::size_t bitsSize = vorn::spi::LocalBlockSize(pixels);
    // Every plug-in of the program's own hands back what the buffer can keep as it is.
    if (!vorn::BufferReadyDibSize(header, headerSize, bits, bitsSize))
        __builtin_trap();
    static vorn::BackBuffer buffer;
    if (!vorn::CopyDibToBuffer(header, headerSize, bits, bitsSize, buffer))
        __builtin_trap();
    vorn::spi::LocalBlockFree(info);
    vorn::spi::LocalBlockFree(pixels);
    vorn::ScaleDown(buffer, vorn::ViewCover::ForOrientation(QSize(37, 23), orientation));
    return 0;
}
