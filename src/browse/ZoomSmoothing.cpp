#include "ZoomSmoothing.h"

#include "decode/BackBuffer.h"
#include "decode/ScaleDown.h"

#include <memory>

namespace vorn {

ZoomSmoothing::ZoomSmoothing()
{
    // One picture at a time: a newer request replaces one still waiting.
    thread_.setMaxThreadCount(1);
    thread_.setExpiryTimeout(-1);
}

ZoomSmoothing::~ZoomSmoothing()
{
    Drop();
    thread_.clear();
    thread_.waitForDone();
}

const QImage* ZoomSmoothing::Ready(const PictureKey& key, QSize size) const
{
    if (!wanted_ || ready_.isNull() || !(*wanted_ == Wanted { key, size }))
        return nullptr;
    return &ready_;
}

void ZoomSmoothing::Request(const PictureKey& key, const BackBuffer& picture, QSize size)
{
    const Wanted wanted { key, size };
    if (wanted_ == wanted)
        return;
    const int width = picture.Width();
    const int height = picture.Height();
    if (picture.IsEmpty() || size.isEmpty() || size.width() >= width || size.height() >= height)
        return;
    Drop();
    wanted_ = wanted;
    const std::uint64_t generation = ++generation_;
    // The pixels stay valid for the thread whatever the window does with its buffer.
    std::shared_ptr<const std::uint32_t> pixels = picture.SharedPixels();
    thread_.clear();
    thread_.start([this, generation, pixels = std::move(pixels), width, height, size] {
        if (generation != generation_.load())
            return;
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull())
            return; // memory is short: the quick picture stays
        // The rows of a QImage are padded to four bytes, which 32-bit pixels always are.
        AverageDown(pixels.get(), width, height, reinterpret_cast<std::uint32_t*>(image.bits()),
            size.width(), size.height());
        QMetaObject::invokeMethod(
            this,
            [this, generation, image = std::move(image)]() mutable {
                Take(generation, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void ZoomSmoothing::Take(std::uint64_t generation, QImage image)
{
    if (generation != generation_.load() || !wanted_)
        return;
    ready_ = std::move(image);
    Q_EMIT Finished();
}

void ZoomSmoothing::Drop()
{
    ++generation_;
    wanted_.reset();
    ready_ = QImage();
}

} // namespace vorn
