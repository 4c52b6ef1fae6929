#include "KeyOwners.h"

namespace vorn {

KeyOwners::Verdict KeyOwners::Press(quint32 key, WindowId window, bool toolkitRepeat, quint32 time)
{
    const auto down = keys_.find(key);
    // The difference, so that the times may wrap; an event stamped before the last one
    // (the clock is the X server's, events from other sources may lag) is not late.
    const bool stale
        = down != keys_.end() && qint64(qint32(time - down->last)) > qint64(longestGap_);
    if (down == keys_.end() || stale) {
        // A repeat of a key whose press was never seen (it went down in another
        // program) is nobody's press.
        if (toolkitRepeat && down == keys_.end())
            return { false, true };
        keys_.insert(key, { window, time });
        return { true, false };
    }
    down->last = time;
    return { down->window == window, true };
}

KeyOwners::Verdict KeyOwners::Release(
    quint32 key, WindowId window, bool toolkitRepeat, quint32 time)
{
    const auto down = keys_.find(key);
    if (down == keys_.end())
        return { !toolkitRepeat, toolkitRepeat };
    const bool here = down->window == window;
    if (toolkitRepeat)
        down->last = time;
    else
        keys_.erase(down);
    return { here, toolkitRepeat };
}

} // namespace vorn
