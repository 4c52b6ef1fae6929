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
    // Memory a reader on another thread still holds is left to it.
    if (pixels > capacity_ || (pixels < capacity_ && !keepsSpareMemory_) || data_.use_count() > 1) {
        data_.reset();
        capacity_ = 0;
        std::uint32_t* block = memory_ != nullptr ? memory_->Allocate(pixels)
                                                  : new (std::nothrow) std::uint32_t[pixels];
        if (block != nullptr && memory_ != nullptr) {
            data_ = std::shared_ptr<std::uint32_t>(block,
                [memory = memory_, pixels](std::uint32_t* held) { memory->Free(held, pixels); });
        } else if (block != nullptr) {
            data_ = std::shared_ptr<std::uint32_t>(block, Delete);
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

bool BackBuffer::Adopt(std::uint32_t* pixels, int width, int height, Release release)
{
    Clear();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels == nullptr || width <= 0 || height <= 0)
        return false;
    data_ = std::shared_ptr<std::uint32_t>(pixels, std::move(release));
    capacity_ = count;
    width_ = width;
    height_ = height;
    return true;
}

void BackBuffer::Clear()
{
    width_ = 0;
    height_ = 0;
    stored_ = QSize();
}

QSize BackBuffer::StoredSize() const
{
    return stored_.isEmpty() ? QSize(width_, height_) : stored_;
}

void BackBuffer::SetStoredSize(QSize stored)
{
    if (!IsEmpty() && !stored.isEmpty())
        stored_ = stored;
}

void BackBuffer::SwapPixels(BackBuffer& other)
{
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(stored_, other.stored_);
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
    std::uint32_t* block = new (std::nothrow) std::uint32_t[pixels];
    if (block == nullptr)
        return false;
    std::shared_ptr<std::uint32_t> fitted(block, Delete);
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
