#pragma once

#include "decode/DecoderPool.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <optional>

namespace vorn {

class BackBuffer;

// The smooth reduction of the picture on show for a zoom level below 100 %. Averaging
// a 24-megapixel photo down takes tens of milliseconds, so it is made once per picture
// and level, on a thread of its own, while the view draws the quick nearest-neighbour
// picture; Ready() then has it and Finished() says so. Asking for another picture or
// level, or Drop(), lets the one before go: a result nobody wants any more is thrown
// away when it comes. Everything but the averaging runs on the window's thread.
class ZoomSmoothing final : public QObject {
    Q_OBJECT

public:
    ZoomSmoothing();
    ~ZoomSmoothing() override;

    ZoomSmoothing(const ZoomSmoothing&) = delete;
    ZoomSmoothing& operator=(const ZoomSmoothing&) = delete;

    // The smooth picture of the file `key` at `size`, when it is made; nothing otherwise.
    const QImage* Ready(const PictureKey& key, QSize size) const;

    // Asks for `picture` (the whole of the file `key`) reduced to `size`, smaller both
    // ways, unless it is already ready or under way.
    void Request(const PictureKey& key, const BackBuffer& picture, QSize size);

    // Nothing is wanted any more: what is held goes, what is under way is thrown away.
    void Drop();

Q_SIGNALS:
    void Finished();

private:
    struct Wanted {
        PictureKey key;
        QSize size;
        bool operator==(const Wanted&) const = default;
    };

    void Take(std::uint64_t generation, QImage image);

    QThreadPool thread_;
    std::optional<Wanted> wanted_; // asked for and not dropped since
    QImage ready_; // of wanted_, once made
    std::atomic<std::uint64_t> generation_ { 0 }; // of wanted_: a result of another goes
};

} // namespace vorn
