#include "JpegDecoder.h"

#include "BackBuffer.h"
#include "PictureLimits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <limits>

namespace vorn {

namespace {

// libjpeg reports errors by calling back; the callback jumps back to the decode that
// set the trap. Nothing with a destructor lives between the trap and the jump.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Level -1 is a warning, such as data that ends early: the picture would show grey
// rows, so it fails like an error.
void JumpOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        JumpOnError(info);
}

void SayNothing(j_common_ptr /*info*/) { }

void SetTrap(jpeg_decompress_struct& info, ErrorTrap& trap)
{
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JumpOnError;
    trap.manager.emit_message = JumpOnWarning;
    trap.manager.output_message = SayNothing;
}

bool FitsLibrary(qint64 size)
{
    return size > 0 && static_cast<quint64>(size) <= std::numeric_limits<unsigned long>::max();
}

constexpr int kRowsAtATime = 16;

// The fraction libjpeg is to decode at, as 1 / the returned denominator. Without a
// size to cover, always the whole picture: even a 1 x 1 one, which 1/8 would keep at
// its size but give another colour (its block's average).
int ScaleDenominator(QSize stored, const ViewCover& cover)
{
    if (!cover.StoredTarget(stored))
        return 1;
    for (const int denominator : { 8, 4, 2 }) {
        const QSize scaled((stored.width() + denominator - 1) / denominator,
            (stored.height() + denominator - 1) / denominator);
        if (cover.IsCoveredBy(stored, scaled))
            return denominator;
    }
    return 1;
}

} // namespace

bool JpegDecoder::LooksLikeJpeg(const unsigned char* data, qint64 size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool JpegDecoder::IsCmyk(const unsigned char* data, qint64 size)
{
    if (!FitsLibrary(size))
        return false;
    jpeg_decompress_struct info {};
    ErrorTrap trap {};
    SetTrap(info, trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    jpeg_destroy_decompress(&info);
    return cmyk;
}

std::optional<QSize> JpegDecoder::StoredSize(const unsigned char* data, qint64 size)
{
    if (!FitsLibrary(size))
        return std::nullopt;
    jpeg_decompress_struct info {};
    ErrorTrap trap {};
    SetTrap(info, trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const QSize stored(int(std::min<JDIMENSION>(info.image_width, 1 << 30)),
        int(std::min<JDIMENSION>(info.image_height, 1 << 30)));
    jpeg_destroy_decompress(&info);
    return stored;
}

QSize JpegDecoder::DecodedSize(QSize stored, const ViewCover& cover)
{
    const int denominator = ScaleDenominator(stored, cover);
    return { (stored.width() + denominator - 1) / denominator,
        (stored.height() + denominator - 1) / denominator };
}

DecodeOutcome JpegDecoder::Decode(const unsigned char* data, qint64 size, BackBuffer& buffer,
    const AbandonFlag* abandon, const ViewCover& cover)
{
    buffer.Clear();
    if (!FitsLibrary(size))
        return DecodeOutcome::Failed;
    jpeg_decompress_struct info {};
    ErrorTrap trap {};
    SetTrap(info, trap);
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        buffer.Clear();
        return DecodeOutcome::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!FitsPictureLimit(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return DecodeOutcome::Failed;
    }
    // BGRA fills the fourth byte with 0xFF, as an RGB32 image wants it.
    info.out_color_space = JCS_EXT_BGRA;
    // The limit above is kept for the whole picture, whatever the scale: libjpeg's own
    // memory for a progressive file grows with the whole picture.
    info.scale_num = 1;
    info.scale_denom
        = unsigned(ScaleDenominator(QSize(int(info.image_width), int(info.image_height)), cover));
    jpeg_start_decompress(&info);
    const auto width = static_cast<int>(info.output_width);
    const auto height = static_cast<int>(info.output_height);
    std::uint32_t* pixels = buffer.Allocate(width, height);
    if (pixels == nullptr || info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        buffer.Clear();
        return DecodeOutcome::Failed;
    }
    buffer.SetStoredSize(QSize(int(info.image_width), int(info.image_height)));
    JSAMPROW rows[kRowsAtATime];
    while (info.output_scanline < info.output_height) {
        if (IsAbandoned(abandon)) {
            jpeg_destroy_decompress(&info);
            buffer.Clear();
            return DecodeOutcome::Abandoned;
        }
        const auto first = static_cast<int>(info.output_scanline);
        const int count = std::min(kRowsAtATime, height - first);
        for (int i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(pixels + std::size_t(first + i) * width);
        jpeg_read_scanlines(&info, rows, JDIMENSION(count));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return DecodeOutcome::Decoded;
}

} // namespace vorn
