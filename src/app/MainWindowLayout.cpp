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

} // namespace vorn
