#pragma once

namespace vorn {

struct PageTable;
class SlotTable;
class UserPrompts;

// The structural page operations. They neither save nor touch the panes: the caller
// saves both files and refreshes what it shows.

// Inserts a page named "新しいページ" with empty slots at `position` (0 to PageCount).
// A 251st page is refused with a message. CurrentPage is left for the caller to move.
bool InsertPage(PageTable& pages, SlotTable& slots, int position, UserPrompts& prompts);

// Removes the page at `position`, moving the pages after it up by one. The last page
// is never removed. A CurrentPage past the new end moves to the new last page.
bool DeletePage(PageTable& pages, SlotTable& slots, int position);

// Exchanges two pages with their names and all fields of their slots, so each page's
// numbering goes with it.
void SwapPages(PageTable& pages, SlotTable& slots, int a, int b);

} // namespace vorn
