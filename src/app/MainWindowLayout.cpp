#include "MainWindowLayout.h"

#include <algorithm>

namespace vorn {

namespace {

// Design sizes at 96 dots per inch.
constexpr QSize kBar(145, 17);
constexpr int kListWidth = 145;
constexpr int kFolderListHeight = 155;
constexpr QSize kButton(73, 25);
constexpr QSize kSmallButton(57, 17);
constexpr int kStatusHeight = 17;
constexpr int kLeft = 4;
constexpr int kMinimumPagesHeight = 30;
constexpr int kMinimumViewWidth = 160;
// How much of a window must lie on a screen for it to stay where it was: enough to
// grab its title bar.
constexpr QSize kGrabbable(100, 40);

QRect At(int left, int top, QSize size)
{
    return { QPoint(left, top), size };
}

} // namespace

MainWindowGeometry LayOutMainWindow(QSize client)
{
    const int w = client.width();
    const int h = client.height();
    MainWindowGeometry g;
    auto& caption = g.FolderCaption;

    caption[0] = At(kLeft, 0, kBar);
    caption[1] = At(caption[0].left(), caption[0].top() + 2, kBar);
    g.FolderList
        = QRect(kLeft, caption[0].top() + caption[0].height() + 1, kListWidth, kFolderListHeight);

    caption[2] = At(caption[0].left(), g.FolderList.top() + g.FolderList.height() + 2, kBar);
    caption[3] = At(caption[2].left(), caption[2].top() + 2, kBar);
    g.comDelete = At(caption[0].left(), caption[2].top() + caption[2].height() + 1, kButton);
    g.comResize = At(g.comDelete.left() + g.comDelete.width() - 1, g.comDelete.top(), kButton);
    g.comChangeTrans
        = At(g.comDelete.left(), g.comDelete.top() + g.comDelete.height() - 1, kButton);
    g.comLock = At(g.comResize.left(), g.comChangeTrans.top(), kButton);

    caption[4]
        = At(caption[0].left(), g.comChangeTrans.top() + g.comChangeTrans.height() + 8, kBar);
    caption[5] = At(caption[4].left(), caption[4].top() + 2, kBar);
    const int pagesTop = caption[4].top() + caption[4].height() + 1;
    const int pagesHeight = std::max(
        kMinimumPagesHeight, h - pagesTop - 2 * kSmallButton.height() - kStatusHeight - 10);
    g.Pages = QRect(caption[0].left(), pagesTop, kListWidth, pagesHeight);

    const int swapTop = g.Pages.top() + g.Pages.height() + 1;
    // Centring may give a half pixel; it goes to the next whole one.
    const int swapLeft = (g.Pages.width() - 2 * kSmallButton.width() + 1) / 2 + caption[0].left();
    g.comSwapUp = At(swapLeft, swapTop, kSmallButton);
    g.comSwapDown = At(g.comSwapUp.left() + g.comSwapUp.width() - 1, swapTop, kSmallButton);
    g.comAddPage
        = At(g.comSwapUp.left(), g.comSwapUp.top() + g.comSwapUp.height() - 1, kSmallButton);
    g.comDelPage = At(g.comSwapDown.left(), g.comAddPage.top(), kSmallButton);

    const int displayLeft = g.FolderList.left() + g.FolderList.width() + 4;
    g.Display = QRect(
        displayLeft, 0, std::max(0, w - displayLeft - 4), std::max(0, h - 4 - kStatusHeight));
    g.Bar = QRect(kLeft, h - 20, w - 9, kStatusHeight);
    return g;
}

MainWindowGeometry LayOutPictureAlone(QSize client)
{
    MainWindowGeometry g = LayOutMainWindow(client);
    const int h = std::max(0, client.height() - kStatusHeight);
    g.Display = QRect(0, 0, std::max(0, client.width()), h);
    g.Bar = QRect(0, h, std::max(0, client.width()), kStatusHeight);
    return g;
}

QSize MinimumClientSize()
{
    // The page list's top and its least height fix the height; the layout itself says
    // where the page list starts.
    const MainWindowGeometry g = LayOutMainWindow(QSize(0, 0));
    const int height
        = g.Pages.top() + kMinimumPagesHeight + 2 * kSmallButton.height() + kStatusHeight + 10;
    return { g.Display.left() + kMinimumViewWidth + 4, height };
}

QRect PlaceOnScreens(QRect remembered, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return remembered;
    // The screen it lands on: the one that shows the most of it, while that is enough
    // to grab; otherwise the nearest one.
    const QSize needed = kGrabbable.boundedTo(remembered.size());
    const QRect* landing = nullptr;
    qint64 mostShown = 0;
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(remembered);
        const qint64 area = qint64(shown.width()) * shown.height();
        if (shown.width() >= needed.width() && shown.height() >= needed.height()
            && area > mostShown) {
            landing = &screen;
            mostShown = area;
        }
    }
    // Where it was, while it fits the screen it is on.
    if (landing != nullptr && remembered.width() <= landing->width()
        && remembered.height() <= landing->height())
        return remembered;
    if (landing == nullptr) {
        const QPoint centre = remembered.center();
        auto distance = [&centre](const QRect& screen) {
            const int dx = std::max({ screen.left() - centre.x(), 0, centre.x() - screen.right() });
            const int dy = std::max({ screen.top() - centre.y(), 0, centre.y() - screen.bottom() });
            return qint64(dx) * dx + qint64(dy) * dy;
        };
        landing = &*std::min_element(screens.begin(), screens.end(),
            [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
    }
    // As much of it as fits, wholly on that screen.
    QRect placed(remembered.topLeft(), remembered.size().boundedTo(landing->size()));
    placed.moveLeft(
        std::clamp(placed.left(), landing->left(), landing->right() + 1 - placed.width()));
    placed.moveTop(
        std::clamp(placed.top(), landing->top(), landing->bottom() + 1 - placed.height()));
    return placed;
}

QRect ToScreenPixels(QRect points, QPoint screenOrigin, qreal ratio)
{
    const QPointF from = QPointF(points.topLeft() - screenOrigin) * ratio + screenOrigin;
    return { from.toPoint(), (QSizeF(points.size()) * ratio).toSize() };
}

QRect FromScreenPixels(QRect pixels, QPoint screenOrigin, qreal ratio)
{
    const QPointF from = QPointF(pixels.topLeft() - screenOrigin) / ratio + screenOrigin;
    return { from.toPoint(), (QSizeF(pixels.size()) / ratio).toSize() };
}

} // namespace vorn
