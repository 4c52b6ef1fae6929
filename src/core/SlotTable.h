#pragma once

#include "PageTable.h"

#include <QString>

#include <array>
#include <vector>

namespace vorn {

// One destination folder of a page.
struct DestinationSlot {
    QString FolderName; // shown in the folder list and the status line
    QString FolderPath; // empty: the slot is not registered; may or may not end in '/'
    int EnableNum = 0; // 1: files sent here are numbered by this slot's own numbering
    QString NumName; // the base name of those numbered files
    int NextNum = 1; // where the next numbered transfer starts searching

    bool operator==(const DestinationSlot&) const = default;
};

using PageSlots = std::array<DestinationSlot, SlotsPerPage>;

// The ten slots of every page entry. Entries of pages at or beyond PageCount are not
// in use; nothing relies on what they hold.
class SlotTable {
public:
    SlotTable()
        : pages_(PageEntries)
    {
    }

    DestinationSlot& Slot(int page, int slot) { return pages_.at(page).at(slot); }
    const DestinationSlot& Slot(int page, int slot) const { return pages_.at(page).at(slot); }
    PageSlots& Page(int page) { return pages_.at(page); }
    const PageSlots& Page(int page) const { return pages_.at(page); }

private:
    std::vector<PageSlots> pages_; // on the heap: 2,510 records
};

} // namespace vorn
