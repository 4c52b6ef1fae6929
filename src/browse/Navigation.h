#pragma once

namespace vorn {

class Browser;
class MainWindowView;
struct ProgramContext;

// Stepping through the list (wrapping at both ends), clicks and drags on the view, and
// panning a picture larger than the view. While a picture is larger than the view
// along an axis, its pan along that axis stays between (view - picture) and 0.
class Navigation {
public:
    Navigation(ProgramContext& context, Browser& browser, MainWindowView& window);

    void ShowNextImage();
    // The first and the last picture of the list; a held key shows it once.
    void ShowFirstImage();
    void ShowLastImage();
    void ShowPreviousImage();
    // The picture at a 1-based index, picked by a click on the filmstrip; the pictures
    // beyond it in the direction it lies are decoded ahead.
    void ShowImageAt(int index);

    // Mouse on the view: button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl,
    // 4 Alt; positions in view pixels. A press released after at most 2 moves is a
    // click (left: next, right: previous); more moves, or any move with Shift, make it
    // a drag, which pans in actual-size mode.
    void Display_MouseDown(int button, int shift, double x, double y);
    void Display_MouseMove(int button, int shift, double x, double y);
    void Display_MouseUp(int button, int shift, double x, double y);

    // One keyboard pan step (30 pixels, 90 with Shift) for the arrows held.
    void ScrollByKeys();

    // After the view's size changed: the actual-size picture's edges stay in view.
    void KeepPictureInView();

    static constexpr int kClickMoves = 2;
    static constexpr int kMoveCountLimit = 100;
    static constexpr int kKeyStep = 30;
    static constexpr int kFastKeyStep = 90;

private:
    void Step(int direction);
    void ShowAt(int index, int ahead);

    ProgramContext& context_;
    Browser& browser_;
    MainWindowView& window_;
};

} // namespace vorn
