#include "Filmstrip.h"

#include "Browser.h"
#include "Navigation.h"
#include "core/ProgramContext.h"
#include "platform/FileNames.h"

namespace vorn {

namespace {

// How often the strip looks again whether the picture the user waits for is drawn.
constexpr int kAskAgainMs = 30;

} // namespace

Filmstrip::Filmstrip(ProgramContext& context, Browser& browser, Navigation& navigation,
    ThumbnailCache cache, FilmstripView& view)
    : context_(context)
    , browser_(browser)
    , navigation_(navigation)
    , view_(view)
    , maker_(std::move(cache), ThumbnailSize::Normal)
{
    connect(&maker_, &ThumbnailMaker::ThumbnailReady, this, &Filmstrip::OnReady);
    connect(&maker_, &ThumbnailMaker::ThumbnailFailed, this,
        [this](const QString& path) { failed_.insert(path); });
    ask_.setSingleShot(true);
    connect(&ask_, &QTimer::timeout, this, &Filmstrip::AskForMissing);
}

void Filmstrip::Refresh(bool shown)
{
    shown_ = shown;
    if (!shown) {
        ask_.stop();
        maker_.Want({});
        return;
    }
    const qreal ratio = view_.DeviceRatio();
    if (ratio != ratio_) {
        // Thumbnails for another screen's scale.
        ratio_ = ratio;
        ready_.clear();
        readyOrder_.clear();
        maker_.SetSize(ThumbnailSizeFor(int(kThumbnailBox * ratio)));
    }
    const ImageList& list = context_.State.Images;
    const FilmstripSpan span = SpanAround(list.CurrentIndex, list.ImageCount(), view_.Slots());
    QStringList paths;
    QStringList names;
    QList<QPixmap> thumbnails;
    for (int index = span.First; index >= 1 && index <= span.Last; ++index) {
        paths << list.ImagePath(index);
        names << ShownFileName(list.ImageName(index));
        thumbnails << ready_.value(paths.back());
    }
    first_ = span.First;
    model_.SetEntries(paths, names, thumbnails);
    view_.Place(span.LeadingEmpty, list.CurrentIndex - span.First);
    ask_.start(0);
}

void Filmstrip::AskForMissing()
{
    if (!shown_)
        return;
    if (browser_.IsWaitingForPicture()) {
        ask_.start(kAskAgainMs);
        return;
    }
    // The current entry first, then its neighbours outwards.
    const QStringList& paths = model_.Paths();
    const int current = context_.State.Images.CurrentIndex - first_;
    QStringList wanted;
    for (int distance = 0; distance < paths.size(); ++distance) {
        for (const int row : { current + distance, current - distance }) {
            if (row < 0 || row >= paths.size() || (distance == 0 && row != current))
                continue;
            const QString& path = paths.at(row);
            if (!ready_.contains(path) && !failed_.contains(path) && !wanted.contains(path))
                wanted << path;
        }
    }
    maker_.UseDecoders(browser_.Pipeline().Decoders());
    maker_.Want(wanted);
}

void Filmstrip::OnReady(const QString& path, const QImage& thumbnail)
{
    // Scaled once to the cell's size, so that a step only paints.
    const int box = int(kThumbnailBox * ratio_);
    QPixmap shown = QPixmap::fromImage(thumbnail.width() > box || thumbnail.height() > box
            ? thumbnail.scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : thumbnail);
    shown.setDevicePixelRatio(ratio_);
    if (!ready_.contains(path))
        readyOrder_ << path;
    ready_.insert(path, shown);
    while (readyOrder_.size() > kKeptThumbnails)
        ready_.remove(readyOrder_.takeFirst());
    model_.SetThumbnail(path, shown);
}

void Filmstrip::Clicked(int row)
{
    navigation_.ShowImageAt(first_ + row);
}

} // namespace vorn
