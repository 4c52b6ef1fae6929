/*
 * Sends keys to an X server and times the windows and paints that follow. The order is Open,
 * ListenForWindows, start the program, WaitForMappedWindow, WatchWindow, then keys and Collect;
 * Unwatch makes room for the next program. All events come through one connection, and each
 * waiting loop discards those it does not look for. An event's time is the moment it is read here,
 * on the same clock as the key times, so the two can be subtracted.
 */
#include "XDriver.h"

#include <QByteArray>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <sys/select.h>

namespace {

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

XDriver::~XDriver()
{
    if (display_ != nullptr) {
        Unwatch();
        XCloseDisplay(AsDisplay(display_));
    }
}

QString XDriver::Open(const QString& display)
{
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (connection == nullptr)
        return QStringLiteral("cannot connect to the X server %1").arg(display);
    // Kept before the extension checks, so the destructor closes the connection even when one of
    // them fails.
    display_ = connection;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor))
        return QStringLiteral("the X server has no XTEST");
    // The server assigns extension event numbers at run time; Collect needs this base to recognise
    // damage events.
    if (!XDamageQueryExtension(connection, &damageEventBase_, &error))
        return QStringLiteral("the X server has no DAMAGE");
    return {};
}

double XDriver::Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

void XDriver::ListenForWindows()
{
    Display* connection = AsDisplay(display_);
    XSelectInput(connection, DefaultRootWindow(connection), SubstructureNotifyMask);
    // Returns once the server has taken the selection, so a program started afterwards cannot map
    // its window unnoticed.
    XSync(connection, False);
    // Whatever was queued before belongs to an earlier window.
    XEvent event;
    while (XPending(connection) > 0)
        XNextEvent(connection, &event);
}

double XDriver::WaitForMappedWindow(int timeoutMs)
{
    Display* connection = AsDisplay(display_);
    const double until = Now() + timeoutMs;
    const int fd = ConnectionNumber(connection);
    while (Now() < until) {
        // The queue is emptied before select, since events Xlib has already read no longer make
        // the socket readable.
        while (XPending(connection) > 0) {
            XEvent event;
            XNextEvent(connection, &event);
            // Menus and tooltips usually set override_redirect and are passed over.
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                const double at = Now();
                window_ = event.xmap.window;
                return at;
            }
        }
        const double left = until - Now();
        if (left <= 0)
            break;
        // Splits milliseconds into seconds and microseconds: 1500.25 becomes 1 s and 500,250 µs.
        timeval wait { long(left / 1000), long(std::fmod(left, 1000.0) * 1000) };
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    return -1;
}

void XDriver::WatchWindow()
{
    Display* connection = AsDisplay(display_);
    if (window_ == 0)
        return;
    // Raw rectangles report every drawing as it happens, with no need to subtract damage in
    // between.
    damage_ = XDamageCreate(connection, window_, XDamageReportRawRectangles);
    XWindowAttributes attributes {};
    XGetWindowAttributes(connection, window_, &attributes);
    // The size at this moment; a later resize does not change it.
    windowArea_ = attributes.width * attributes.height;
    windowWidth_ = attributes.width;
    windowHeight_ = attributes.height;
    XSync(connection, False);
}

// Watching() is false from here until WaitForMappedWindow finds another window.
void XDriver::Unwatch()
{
    // The window is gone with its program; so is the damage object.
    window_ = 0;
    damage_ = 0;
    windowArea_ = 0;
}

double XDriver::Press(unsigned long keysym)
{
    Display* connection = AsDisplay(display_);
    XSetInputFocus(connection, window_, RevertToParent, CurrentTime);
    const double at = Now();
    // Only the key itself is pressed, without Shift, so a capital letter's keysym acts as the
    // small one.
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), True, CurrentTime);
    XFlush(connection);
    return at;
}

double XDriver::Release(unsigned long keysym)
{
    Display* connection = AsDisplay(display_);
    const double at = Now();
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), False, CurrentTime);
    XFlush(connection);
    return at;
}

// The rectangle must lie within the window, or XGetImage raises a BadMatch error. `stride` must be
// at least 1 for the loops to advance. An image that cannot be read counts as having no colour.
double XDriver::ColouredShare(int x, int y, int width, int height, int stride, int tolerance)
{
    Display* connection = AsDisplay(display_);
    XImage* image = XGetImage(
        connection, window_, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    int coloured = 0;
    int sampled = 0;
    for (int j = 0; j < height; j += stride) {
        for (int i = 0; i < width; i += stride) {
            const unsigned long pixel = XGetPixel(image, i, j);
            const int channels[3]
                = { int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF) };
            // With a tolerance of 8, (120, 118, 121) spreads by 3 and is grey, while (90, 120, 60)
            // spreads by 60 and is coloured.
            const auto [low, high] = std::minmax({ channels[0], channels[1], channels[2] });
            coloured += high - low > tolerance ? 1 : 0;
            ++sampled;
        }
    }
    XDestroyImage(image);
    return sampled == 0 ? 0 : double(coloured) / sampled;
}

double XDriver::Tap(unsigned long keysym)
{
    Display* connection = AsDisplay(display_);
    // Keyboard focus follows the pointer while no window manager runs: keep the
    // pointer over the window and give it the focus outright.
    XSetInputFocus(connection, window_, RevertToParent, CurrentTime);
    // Looked up before the clock is read, which keeps the lookup out of the measured time.
    const KeyCode code = XKeysymToKeycode(connection, keysym);
    const double at = Now();
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
    XFlush(connection);
    return at;
}

// `untilMs` is a moment on Now()'s clock, not a duration. Paints that queued up before the call
// get the time they are read, so call it promptly after the key.
std::vector<XDriver::Paint> XDriver::Collect(double untilMs, double quietMs)
{
    Display* connection = AsDisplay(display_);
    std::vector<Paint> paints;
    const int fd = ConnectionNumber(connection);
    double last = Now();
    for (;;) {
        while (XPending(connection) > 0) {
            XEvent event;
            XNextEvent(connection, &event);
            if (event.type == damageEventBase_ + XDamageNotify) {
                const auto* notice = reinterpret_cast<XDamageNotifyEvent*>(&event);
                last = Now();
                paints.push_back({ last, notice->area.width * notice->area.height });
            }
        }
        double stop = untilMs;
        // The quiet period counts only after a first paint. With `untilMs` 5000 and `quietMs` 200,
        // a last paint at 1300 ends the wait at 1500; without paints it lasts until 5000.
        if (quietMs > 0 && !paints.empty())
            stop = std::min(stop, last + quietMs);
        const double left = stop - Now();
        if (left <= 0)
            return paints;
        timeval wait { long(left / 1000), long(std::fmod(left, 1000.0) * 1000) };
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        // Data, timeout and signal all lead back to the top, where the queue and the time left are
        // checked afresh.
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
}
