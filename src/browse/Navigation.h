#pragma once

#include <QPointF>

#include <optional>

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

    // One zoom level in (`direction` > 0) or out (< 0): fit and the percentages of
    // zoom::kPercents in the order of their ratios. The picture's point under `at`
    // (view pixels) stays where it is, as far as the pan may go; without a point, the
    // one in the middle of the view. Reaching fit is fit mode.
    void Zoom(int direction, std::optional<QPointF> at);
    // The same for a key: around the pointer when it is over the picture, else around
    // the middle of the view.
    void ZoomByKey(int direction, std::optional<QPointF> pointer);

    // Enter and the fit button: from fit to actual size, from actual size or any zoom
    // level to fit.
    void SwitchDisplayMode();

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
