#include "JpegDecoder.h"

#include "BackBuffer.h"
#include "PictureLimits.h"

#include <limits>
#include <turbojpeg.h>

namespace vorn {

JpegDecoder::JpegDecoder()
    : handle_(tjInitDecompress())
{
}

JpegDecoder::~JpegDecoder()
{
    if (handle_ != nullptr)
        tjDestroy(handle_);
}

bool JpegDecoder::LooksLikeJpeg(const unsigned char* data, qint64 size)
{
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool JpegDecoder::IsCmyk(const unsigned char* data, qint64 size)
{
    if (handle_ == nullptr || size <= 0
        || static_cast<quint64>(size) > std::numeric_limits<unsigned long>::max())
        return false;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    return tjDecompressHeader3(handle_, data, static_cast<unsigned long>(size), &width, &height,
               &subsampling, &colorspace)
        == 0
        && (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK);
}

bool JpegDecoder::Decode(const unsigned char* data, qint64 size, BackBuffer& buffer)
{
    if (handle_ == nullptr || size <= 0
        || static_cast<quint64>(size) > std::numeric_limits<unsigned long>::max())
        return false;
    const auto length = static_cast<unsigned long>(size);
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle_, data, length, &width, &height, &subsampling, &colorspace) != 0)
        return false;
    if (!FitsPictureLimit(width, height))
        return false;
    std::uint32_t* pixels = buffer.Allocate(width, height);
    if (pixels == nullptr)
        return false;
    // BGRA fills the fourth byte with 0xFF, as an RGB32 image wants it. A warning
    // (data that ends early, for one) fails the load like an error does.
    if (tjDecompress2(handle_, data, length, reinterpret_cast<unsigned char*>(pixels), width,
            width * 4, height, TJPF_BGRA, TJFLAG_STOPONWARNING)
        != 0) {
        buffer.Clear();
        return false;
    }
    return true;
}

} // namespace vorn
