#include "Navigation.h"

#include "Browser.h"
#include "ZoomSteps.h"
#include "core/CopyMark.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"

#include <cmath>

namespace vorn {

namespace {

int Nearest(double v)
{
    return int(std::nearbyint(v)); // halves to even
}

// One axis of a drag: the pan follows the pointer and, at an edge, stops there with the
// drag re-anchored, so moving back moves the picture at once.
void DragAxis(int picture, int view, double pointer, int& pan, int& dragPan, int& dragStart)
{
    if (picture <= view)
        return;
    pan = Nearest(dragPan - (dragStart - pointer));
    if (pan >= 1) {
        pan = 0;
        dragPan = 0;
        dragStart = Nearest(pointer);
    } else if (pan + picture < view) {
        pan = view - picture;
        dragPan = pan;
        dragStart = Nearest(pointer);
    }
}

void KeyAxis(int picture, int view, bool towardsStart, bool towardsEnd, int step, int& pan)
{
    if (picture <= view)
        return;
    if (towardsStart && !towardsEnd)
        pan += step;
    if (towardsEnd && !towardsStart)
        pan -= step;
    if (pan >= 1)
        pan = 0;
    else if (pan + picture < view)
        pan = view - picture;
}

// The window keeps the picture's far edge at the view's edge when it grows, and a
// picture smaller than the view at the origin.
void ResizeAxis(int picture, int view, int& pan)
{
    if (picture > view && pan + picture < view)
        pan = view - picture;
    if (picture < view)
        pan = 0;
}

enum ScrollIndex { ScrollLeft = 0, ScrollUp = 1, ScrollRight = 2, ScrollDown = 3, ScrollShift = 4 };

} // namespace

Navigation::Navigation(ProgramContext& context, Browser& browser, MainWindowView& window)
    : context_(context)
    , browser_(browser)
    , window_(window)
{
}

void Navigation::Step(int direction)
{
    MainWindowState& state = context_.State;
    ImageList& list = state.Images;
    const int count = list.ImageCount();
    if (count <= 1)
        return;
    ClearCopyMark(context_, window_);
    if (direction > 0)
        list.CurrentIndex = list.CurrentIndex < count ? list.CurrentIndex + 1 : 1;
    else
        list.CurrentIndex = list.CurrentIndex <= 1 ? count : list.CurrentIndex - 1;
    browser_.ShowImage(list.ImagePath(list.CurrentIndex), direction);
    // A picture that failed to load still counts as shown, so the status line gives
    // the file's name and size and the user can sort it away.
    state.PictureLoaded = true;
    window_.UpdateStatus();
}

void Navigation::ShowFirstImage()
{
    ShowAt(1, +1);
}

void Navigation::ShowLastImage()
{
    ShowAt(context_.State.Images.ImageCount(), -1);
}

void Navigation::ShowAt(int index, int ahead)
{
    MainWindowState& state = context_.State;
    ImageList& list = state.Images;
    if (list.ImageCount() < 1 || index == list.CurrentIndex)
        return;
    ClearCopyMark(context_, window_);
    list.CurrentIndex = index;
    // From the first the user goes on forward, from the last back: that is where the
    // pictures are decoded ahead.
    browser_.ShowImage(list.ImagePath(index), ahead);
    state.PictureLoaded = true;
    window_.UpdateStatus();
}

void Navigation::ShowImageAt(int index)
{
    const int current = context_.State.Images.CurrentIndex;
    if (index >= 1 && index <= context_.State.Images.ImageCount())
        ShowAt(index, index < current ? -1 : +1);
}

void Navigation::ShowNextImage()
{
    Step(+1);
}

void Navigation::ShowPreviousImage()
{
    Step(-1);
}

void Navigation::Display_MouseDown(int button, int /*shift*/, double x, double y)
{
    MainWindowState& state = context_.State;
    state.DragMoves = 0;
    state.MouseButton = button;
    if (!browser_.IsFitted()) {
        state.DragPanX = state.PanX;
        state.DragPanY = state.PanY;
        state.DragStartX = Nearest(x);
        state.DragStartY = Nearest(y);
    }
}

void Navigation::Display_MouseMove(int button, int shift, double x, double y)
{
    MainWindowState& state = context_.State;
    if (shift == 1)
        state.DragMoves = kMoveCountLimit;
    else if (state.DragMoves < kMoveCountLimit)
        ++state.DragMoves;
    if (browser_.IsFitted() || button != 1)
        return;
    // A picture still on its way has nothing to slide yet.
    const QSize picture = browser_.PannedSize();
    const QSize view = browser_.Display().Size();
    DragAxis(picture.width(), view.width(), x, state.PanX, state.DragPanX, state.DragStartX);
    DragAxis(picture.height(), view.height(), y, state.PanY, state.DragPanY, state.DragStartY);
    browser_.DrawPicture(2);
}

void Navigation::Display_MouseUp(int /*button*/, int /*shift*/, double /*x*/, double /*y*/)
{
    MainWindowState& state = context_.State;
    if (state.DragMoves > kClickMoves) {
        state.DragMoves = 0;
        return;
    }
    if (state.MouseButton == 1)
        ShowNextImage();
    else if (state.MouseButton == 2)
        ShowPreviousImage();
}

void Navigation::ScrollByKeys()
{
    MainWindowState& state = context_.State;
    const auto& held = state.ScrollKeyDown;
    const int step = held[ScrollShift] ? kFastKeyStep : kKeyStep;
    const QSize picture = browser_.PannedSize();
    const QSize view = browser_.Display().Size();
    KeyAxis(picture.width(), view.width(), held[ScrollLeft], held[ScrollRight], step, state.PanX);
    KeyAxis(picture.height(), view.height(), held[ScrollUp], held[ScrollDown], step, state.PanY);
    browser_.DrawPicture(2);
}

void Navigation::KeepPictureInView()
{
    MainWindowState& state = context_.State;
    const QSize picture = browser_.PannedSize();
    const QSize view = browser_.Display().Size();
    ResizeAxis(picture.width(), view.width(), state.PanX);
    ResizeAxis(picture.height(), view.height(), state.PanY);
}

void Navigation::Zoom(int direction, std::optional<QPointF> at)
{
    MainWindowState& state = context_.State;
    const QSize stored = browser_.StoredSize();
    const QSize view = browser_.Display().Size();
    // Nothing to zoom while the picture is on its way, or cannot be shown.
    if (!state.PictureLoaded || stored.isEmpty() || view.isEmpty())
        return;
    const int current = state.Zoom != 0 ? state.Zoom : browser_.IsFitted() ? 0 : 100;
    const std::optional<int> next = zoom::Step(current, direction, zoom::Ratio(0, stored, view));
    if (!next)
        return;
    const QRect before = browser_.ShownRect();
    if (*next == 0) {
        context_.Options.CurrentFullMode = true;
        state.Zoom = 0;
    } else {
        state.Zoom = *next;
    }
    const QSize after = browser_.ShownSize();
    const QPointF anchor = at.value_or(QPointF(view.width() / 2.0, view.height() / 2.0));
    const QPoint pan = zoom::PanAround(before.topLeft(), before.size(), after, anchor, view);
    state.PanX = pan.x();
    state.PanY = pan.y();
    browser_.ZoomChanged();
    window_.UpdateStatus();
}

void Navigation::ZoomByKey(int direction, std::optional<QPointF> pointer)
{
    const bool overPicture = pointer && QRectF(browser_.ShownRect()).contains(*pointer);
    Zoom(direction, overPicture ? pointer : std::nullopt);
}

void Navigation::SwitchDisplayMode()
{
    MainWindowState& state = context_.State;
    bool& fit = context_.Options.CurrentFullMode;
    const bool zoomed = state.Zoom != 0;
    if (zoomed) {
        // Actual size, should the user come to it next, finds the pan in its range.
        const QPoint pan = zoom::KeptInView(
            QPoint(state.PanX, state.PanY), browser_.StoredSize(), browser_.Display().Size());
        state.PanX = pan.x();
        state.PanY = pan.y();
        state.Zoom = 0;
        fit = true;
    } else {
        fit = !fit;
    }
    browser_.DrawPicture(0);
    if (zoomed)
        window_.UpdateStatus();
}

} // namespace vorn
