#include "DetectableAutoRepeat.h"

#include <QGuiApplication>

#include <cstdlib>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vorn {

namespace {

// A busy server may send a repeat a little late.
constexpr unsigned kRepeatMarginMs = 150;

} // namespace

KeyRepeatFacts UseDetectableAutoRepeat()
{
    KeyRepeatFacts facts;
    const auto* x11 = qGuiApp == nullptr
        ? nullptr
        : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr)
        return facts;
    // Qt has set up XKB on its connection; without the extension there is nothing to ask.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (xkb == nullptr || !xkb->present)
        return facts;
    const auto flag = uint32_t(XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
    const xcb_xkb_per_client_flags_cookie_t flags
        = xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0);
    const xcb_xkb_get_controls_cookie_t controls
        = xcb_xkb_get_controls(connection, XCB_XKB_ID_USE_CORE_KBD);
    if (xcb_xkb_per_client_flags_reply_t* reply
        = xcb_xkb_per_client_flags_reply(connection, flags, nullptr)) {
        facts.detectable = (reply->value & flag) != 0;
        std::free(reply);
    }
    if (xcb_xkb_get_controls_reply_t* reply
        = xcb_xkb_get_controls_reply(connection, controls, nullptr)) {
        facts.longestGap
            = unsigned(reply->repeatDelay) + unsigned(reply->repeatInterval) + kRepeatMarginMs;
        std::free(reply);
    }
    return facts;
}

} // namespace vorn
