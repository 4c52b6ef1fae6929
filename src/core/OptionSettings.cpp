#include "OptionSettings.h"

#include "SlotTable.h"

namespace vorn {

void SetDefaultOptions(OptionSettings& options, SlotTable& slots)
{
    options = OptionSettings {};
    const DestinationSlot defaults;
    for (int page = 0; page < PageEntries; ++page) {
        for (DestinationSlot& slot : slots.Page(page)) {
            slot.EnableNum = defaults.EnableNum;
            slot.NumName = defaults.NumName;
            slot.NextNum = defaults.NextNum;
        }
    }
}

} // namespace vorn
