#include "BackBuffer.h"

#include "DecodeOutcome.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vorn {

std::uint32_t* BackBuffer::Allocate(int width, int height)
{
    Clear();
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels > capacity_ || (pixels < capacity_ && !keepsSpareMemory_)) {
        data_.reset();
        capacity_ = 0;
        if (memory_ != nullptr) {
            data_ = { memory_->Allocate(pixels),
                [memory = memory_, pixels](std::uint32_t* block) { memory->Free(block, pixels); } };
        } else {
            data_ = { new (std::nothrow) std::uint32_t[pixels], Delete };
        }
        if (!data_) {
            NoteDecodeFailure(DecodeFailure::TooLarge); // memory is short
            return nullptr;
        }
        capacity_ = pixels;
    }
    width_ = width;
    height_ = height;
    return data_.get();
}

bool BackBuffer::Adopt(
    std::uint32_t* pixels, int width, int height, Release release)
{
    Clear();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    data_ = { pixels, std::move(release) };
    capacity_ = count;
    width_ = width;
    height_ = height;
    return true;
}

void BackBuffer::Clear()
{
    width_ = 0;
    height_ = 0;
}

void BackBuffer::SwapPixels(BackBuffer& other)
{
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
}

bool BackBuffer::ShrinkToFit()
{
    if (IsEmpty()) {
        ReleaseMemory();
        return true;
    }
    const std::size_t pixels = std::size_t(width_) * std::size_t(height_);
    if (pixels == capacity_)
        return true;
    std::unique_ptr<std::uint32_t[], Release> fitted { new (std::nothrow) std::uint32_t[pixels],
        Delete };
    if (!fitted)
        return false;
    std::copy_n(data_.get(), pixels, fitted.get());
    data_ = std::move(fitted);
    capacity_ = pixels;
    return true;
}

void BackBuffer::ReleaseMemory()
{
    Clear();
    data_.reset();
    capacity_ = 0;
}

QImage BackBuffer::Image() const
{
    if (IsEmpty())
        return {};
    return QImage(reinterpret_cast<const uchar*>(data_.get()), width_, height_,
        qsizetype(width_) * 4, QImage::Format_RGB32);
}

} // namespace vorn
