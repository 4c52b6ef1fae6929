#pragma once

#include <QString>

#include <vector>

// Drives a program on an X server as a user would and watches what it paints: keys go
// in through XTEST, and every drawing into the watched window comes back as a damage
// rectangle (XDamage), timed when it arrives.
class XDriver {
public:
    struct Paint {
        double At = 0; // milliseconds on Now()'s clock
        int Area = 0; // pixels of the damaged rectangle
    };

    XDriver() = default;
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    // Connects to `display` and checks for XTEST and DAMAGE; the reason when it fails.
    QString Open(const QString& display);

    // Milliseconds on a monotonic clock.
    static double Now();

    // Waits until a top-level window is mapped, up to `timeoutMs`; the moment it was,
    // or a negative number. Call it before starting the program: it listens from here.
    void ListenForWindows();
    double WaitForMappedWindow(int timeoutMs);

    // Watches the window found last: its paints from now on, and keyboard focus.
    void WatchWindow();
    bool Watching() const { return window_ != 0; }
    int WindowArea() const { return windowArea_; }

    // Presses and lets go of a key, at once; the moment of the press.
    double Tap(unsigned long keysym);
    // Presses a key (again, while it is held: a repeat), or lets go of it.
    double Press(unsigned long keysym);
    double Release(unsigned long keysym);

    // The paints that arrive until `untilMs`, or until nothing has been painted for
    // `quietMs` after the last one (0: wait until `untilMs`).
    std::vector<Paint> Collect(double untilMs, double quietMs);

    // The share (0 to 1) of the pixels of the window's rectangle (x, y, width, height),
    // sampled every `stride` pixels, that are not grey: whose red, green and blue
    // differ by more than `tolerance`. A view that shows only its background, or a
    // grey notice over it, has none.
    double ColouredShare(int x, int y, int width, int height, int stride, int tolerance);
    int WindowWidth() const { return windowWidth_; }
    int WindowHeight() const { return windowHeight_; }

    // Forgets the window, after its program ended.
    void Unwatch();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long damage_ = 0;
    int damageEventBase_ = 0;
    int windowArea_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
};
