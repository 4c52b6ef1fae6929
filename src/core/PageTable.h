#pragma once

#include <QString>

#include <array>

namespace vorn {

// At most 250 pages. Storage has one more entry, which never holds a page: the
// numbering file accepts page numbers up to 250.
inline constexpr int MaxPages = 250;
inline constexpr int PageEntries = MaxPages + 1;
inline constexpr int SlotsPerPage = 10;

// The named pages, in display order. Once start-up has finished,
// 1 <= PageCount <= MaxPages and 0 <= CurrentPage < PageCount.
struct PageTable {
    std::array<QString, PageEntries> PageNames;
    int PageCount = 0;
    int CurrentPage = 0;

    bool IsPage(int page) const { return page >= 0 && page < PageCount; }
};

} // namespace vorn
