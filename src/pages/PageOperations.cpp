#include "PageOperations.h"

#include "core/SlotTable.h"
#include "core/UserPrompts.h"

#include <QCoreApplication>

#include <utility>

namespace vorn {

namespace {

void CopyPage(PageTable& pages, SlotTable& slots, int from, int to)
{
    pages.PageNames.at(to) = pages.PageNames.at(from);
    slots.Page(to) = slots.Page(from);
}

} // namespace

bool InsertPage(PageTable& pages, SlotTable& slots, int position, UserPrompts& prompts)
{
    if (pages.PageCount >= MaxPages) {
        //: A message: the page list holds as many pages as it can.
        prompts.ShowMessage(
            QCoreApplication::translate("vorn::PageOperations", "ページはこれ以上追加できません"));
        return false;
    }
    if (position < 0 || position > pages.PageCount)
        return false;
    for (int i = pages.PageCount - 1; i >= position; --i)
        CopyPage(pages, slots, i, i + 1);
    // A name of the program's own, in the interface's language.
    //: The name of a page the user adds; the user renames it later.
    pages.PageNames.at(position)
        = QCoreApplication::translate("vorn::PageOperations", "新しいページ");
    slots.Page(position) = PageSlots {};
    ++pages.PageCount;
    return true;
}

bool DeletePage(PageTable& pages, SlotTable& slots, int position)
{
    if (pages.PageCount < 2 || !pages.IsPage(position))
        return false;
    // Runs forwards for the same reason. The old last entry keeps its contents beyond the new
    // PageCount; InsertPage overwrites it before counting it again.
    for (int i = position; i < pages.PageCount - 1; ++i)
        CopyPage(pages, slots, i + 1, i);
    --pages.PageCount;
    if (pages.CurrentPage > pages.PageCount - 1)
        pages.CurrentPage = pages.PageCount - 1;
    return true;
}

void SwapPages(PageTable& pages, SlotTable& slots, int a, int b)
{
    if (!pages.IsPage(a) || !pages.IsPage(b))
        return;
    std::swap(pages.PageNames.at(a), pages.PageNames.at(b));
    std::swap(slots.Page(a), slots.Page(b));
}

} // namespace vorn
