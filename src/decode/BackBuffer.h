#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace vorn {

// Where a buffer's memory comes from when it is not the heap: the decoder helpers put
// pictures straight into memory files that the window maps, so no pixel is copied.
class PixelMemory {
public:
    virtual ~PixelMemory() = default;
    // Memory for `pixels` pixels, or nothing when it cannot be had.
    virtual std::uint32_t* Allocate(std::size_t pixels) = 0;
    virtual void Free(std::uint32_t* memory, std::size_t pixels) = 0;
};

// The hidden buffer that holds a picture at its own size, 32 bits a pixel (blue,
// green, red, 0xFF in memory: QImage::Format_RGB32), top row first.
//
// By default its memory is kept from one picture to the next and grows only when a
// larger one arrives: a fresh 96 MB buffer for a 24-megapixel photo costs about 60 ms
// in page faults alone, half the time of decoding it. A buffer that lives long beside
// others (a decoding process's) can instead hold only what its picture needs.
class BackBuffer {
public:
    using Release = std::function<void(std::uint32_t*)>;

    BackBuffer() = default;
    // Takes its memory from `memory` (which outlives it) instead of the heap.
    explicit BackBuffer(PixelMemory* memory)
        : memory_(memory)
    {
    }

    // Gives the buffer the size of a new picture and returns its pixel rows to fill
    // (Width() * 4 bytes each, no padding), or nothing when memory is short.
    std::uint32_t* Allocate(int width, int height);

    // Whether Allocate keeps memory larger than the new picture needs (the default) or
    // gives it back and takes memory of the picture's own size.
    void SetKeepsSpareMemory(bool keeps) { keepsSpareMemory_ = keeps; }

    // Gives back the memory the picture does not need, copying it into memory of its
    // own size; all of it when there is no picture. False, with the buffer as it was,
    // when memory is short for the copy.
    bool ShrinkToFit();

    // No picture: the buffer shows only its background. The memory stays.
    void Clear();

    // Gives the memory back too.
    void ReleaseMemory();

    // Takes over memory that already holds a picture (a plug-in's pixel block), in
    // place of its own, so that a large picture is not copied once more. `release`
    // gives that memory back later. False, with `pixels` left to the caller, for no
    // pixels or no size.
    bool Adopt(std::uint32_t* pixels, int width, int height, Release release);

    // Trades pictures and memory with `other`; each keeps its choice about spare memory.
    void SwapPixels(BackBuffer& other);

    // The size of the picture these pixels stand for, as the user sees it: its own
    // size, unless a decoder reduced it for a view, in which case the picture's size as
    // stored in its file (turned upright as it is shown). Zoom levels count from it.
    QSize StoredSize() const;
    // Says the pixels are `stored` reduced; ignored for no picture or no size. Every
    // new picture (Allocate, Adopt) starts at its own size.
    void SetStoredSize(QSize stored);

    // The pixel memory, for a reader on another thread: it stays valid for as long as
    // the reader holds it, whatever the buffer does meanwhile, and the buffer never
    // writes a new picture into memory a reader still holds.
    std::shared_ptr<const std::uint32_t> SharedPixels() const { return data_; }

    // The memory the buffer holds, in bytes.
    std::size_t CapacityBytes() const { return capacity_ * sizeof(std::uint32_t); }

    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint32_t* Pixels() const { return data_.get(); }
    std::uint32_t* Pixels() { return data_.get(); }

    // The picture as an image sharing the buffer's memory; valid until the next
    // Allocate, Clear or ShrinkToFit.
    QImage Image() const;

private:
    static void Delete(std::uint32_t* pixels) { delete[] pixels; }

    std::shared_ptr<std::uint32_t> data_;
    PixelMemory* memory_ = nullptr;
    std::size_t capacity_ = 0; // pixels
    bool keepsSpareMemory_ = true;
    int width_ = 0;
    int height_ = 0;
    QSize stored_; // empty: the picture's own size
};

} // namespace vorn
