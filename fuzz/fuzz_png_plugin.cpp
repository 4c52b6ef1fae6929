// Any file handed to the PNG plug-in's GetPicture, and whatever it returns converted
// into the back buffer as the program does.
#include "FuzzSupport.h"
#include "decode/BackBuffer.h"
#include "decode/DibConversion.h"
#include "decode/ImagePluginAbi.h"
#include "decode/ScaleDown.h"

extern "C" std::int32_t GetPicture(const char* input, std::int32_t offset, std::uint32_t flags,
    vorn::spi::LocalHandle* info, vorn::spi::LocalHandle* pixels,
    vorn::spi::SpiProgressCallback progress, std::int32_t data);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = vorn::fuzz::ScratchFolder() + QStringLiteral("input.png");
    static const QByteArray native = QFile::encodeName(path);
    if (!vorn::fuzz::WriteScratchFile(path, data, size))
        return 0;
    vorn::spi::LocalHandle info = nullptr;
    vorn::spi::LocalHandle pixels = nullptr;
    if (GetPicture(native.constData(), 0, vorn::spi::kSpiInputFile, &info, &pixels, nullptr, 0)
        != 0)
        return 0;
    static vorn::BackBuffer buffer;
    vorn::CopyDibToBuffer(vorn::spi::LocalBlockLock(info), vorn::spi::LocalBlockSize(info),
        vorn::spi::LocalBlockLock(pixels), vorn::spi::LocalBlockSize(pixels), buffer);
    vorn::spi::LocalBlockFree(info);
    vorn::spi::LocalBlockFree(pixels);
    // Whatever size came out, reduced for a small view as the program reduces it.
    vorn::ScaleDown(buffer, vorn::ViewCover(QSize(37, 23), false));
    return 0;
}
