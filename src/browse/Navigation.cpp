#include "Navigation.h"

#include "Browser.h"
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
    if (!context_.Options.CurrentFullMode) {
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
    if (context_.Options.CurrentFullMode || button != 1)
        return;
    // A picture still on its way has nothing to slide yet.
    const BackBuffer& picture = browser_.Picture1();
    const QSize view = browser_.Display().Size();
    DragAxis(picture.Width(), view.width(), x, state.PanX, state.DragPanX, state.DragStartX);
    DragAxis(picture.Height(), view.height(), y, state.PanY, state.DragPanY, state.DragStartY);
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
    const BackBuffer& picture = browser_.Picture1();
    const QSize view = browser_.Display().Size();
    KeyAxis(picture.Width(), view.width(), held[ScrollLeft], held[ScrollRight], step, state.PanX);
    KeyAxis(picture.Height(), view.height(), held[ScrollUp], held[ScrollDown], step, state.PanY);
    browser_.DrawPicture(2);
}

void Navigation::KeepPictureInView()
{
    MainWindowState& state = context_.State;
    const BackBuffer& picture = browser_.Picture1();
    const QSize view = browser_.Display().Size();
    ResizeAxis(picture.Width(), view.width(), state.PanX);
    ResizeAxis(picture.Height(), view.height(), state.PanY);
}

} // namespace vorn
