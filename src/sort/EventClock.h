#pragma once

#include <QtGlobal>

#include <optional>

namespace vorn {

// Turns the times input events carry (the window system's clock, in milliseconds)
// into the program's own clock, so that "pressed before that dialog was shown" can be
// told. An event reaches the program some time after it happened; the smallest gap
// seen between an event's time and its arrival is the closest the two clocks come,
// so each event is placed that much before its arrival time stamp.
class EventClock {
public:
    // An event stamped `eventTime` arrived at `now` (the program's clock).
    void Observe(quint64 eventTime, qint64 now);

    // When an event stamped `eventTime` happened, on the program's clock; nothing
    // before the first event.
    std::optional<qint64> ToLocal(quint64 eventTime) const;

private:
    std::optional<qint64> offset_; // program clock minus event clock, at its smallest
};

} // namespace vorn
