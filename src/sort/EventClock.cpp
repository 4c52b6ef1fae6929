#include "EventClock.h"

namespace vorn {

namespace {

// A gap this much larger than the smallest one is no slow event but a clock that
// started again (a new X server, or its 32-bit clock wrapping after 49 days).
constexpr qint64 kClockRestartMs = 60 * 1000;

} // namespace

void EventClock::Observe(quint64 eventTime, qint64 now)
{
    const qint64 gap = now - qint64(eventTime);
    if (!offset_ || gap < *offset_ || gap > *offset_ + kClockRestartMs)
        offset_ = gap;
}

std::optional<qint64> EventClock::ToLocal(quint64 eventTime) const
{
    if (!offset_)
        return std::nullopt;
    return qint64(eventTime) + *offset_;
}

} // namespace vorn
