/*
 * Carries out the page list's buttons on the page and slot tables in the shared context. A handler
 * first turns away a change that can't be made, then alters the tables through the page
 * operations, rebuilds the rows, selects the current one and writes the files. CurrentPage is an
 * index from 0, so it has to follow its page whenever the order changes.
 */
#include "PageButtons.h"

#include "PageFiles.h"
#include "PageOperations.h"
#include "core/CopyMark.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "settings/SettingsFiles.h"

namespace vorn {

PageButtons::PageButtons(
    ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings, MainWindowView& window)
    : context_(context)
    , pageStore_(pageStore)
    , settings_(settings)
    , window_(window)
{
}

namespace {

bool HasRegisteredFolder(const SlotTable& slots, int page)
{
    // Only a path counts: a slot with a name but no path doesn't cause a question.
    for (const DestinationSlot& slot : slots.Page(page)) {
        if (!slot.FolderPath.isEmpty())
            return true;
    }
    return false;
}

} // namespace

void PageButtons::Save()
{
    // The slot file has no page count of its own, so a change of page order must write pages and
    // slots together.
    pageStore_.SavePagesAndSlots(context_.Pages, context_.Slots, settings_);
}

void PageButtons::comAddPage_Click()
{
    PageTable& pages = context_.Pages;
    if (!InsertPage(pages, context_.Slots, pages.CurrentPage + 1, context_.Prompts))
        return;
    window_.RefreshPageRows();
    ++pages.CurrentPage;
    window_.SelectPageRow(pages.CurrentPage);
    ClearCopyMark(context_, window_);
    window_.RefreshFolderList();
    Save();
    window_.FocusPageList();
}

void PageButtons::comDelPage_Click()
{
    PageTable& pages = context_.Pages;
    // Checked before the question, so nobody is asked about a page that DeletePage would refuse.
    if (pages.PageCount <= 1)
        return;
    // Deleting a page also forgets the folders registered on it, which the user may
    // have spent a while setting up: ask first, with Cancel the default.
    //: A question before a page that holds registered folders is deleted; %1 is the
    //: page's name.
    if (HasRegisteredFolder(context_.Slots, pages.CurrentPage)
        && !context_.Prompts.AskOkCancel(
            tr("ページ「%1」を削除しますか？").arg(pages.PageNames.at(pages.CurrentPage)))) {
        window_.FocusPageList();
        return;
    }
    // DeletePage also corrects CurrentPage: deleting index 4 of 5 pages leaves 3, while deleting
    // index 1 leaves 1, now the page that followed.
    DeletePage(pages, context_.Slots, pages.CurrentPage);
    window_.RefreshPageRows();
    window_.SelectPageRow(pages.CurrentPage);
    ClearCopyMark(context_, window_);
    window_.RefreshFolderList();
    Save();
    window_.FocusPageList();
}

void PageButtons::comSwapDown_Click()
{
    PageTable& pages = context_.Pages;
    if (pages.CurrentPage >= pages.PageCount - 1)
        return;
    SwapPages(pages, context_.Slots, pages.CurrentPage, pages.CurrentPage + 1);
    window_.RefreshPageRows();
    // SwapPages leaves CurrentPage alone, so the index moves here to stay on the same page.
    ++pages.CurrentPage;
    Save();
    // Selecting two pages further down first keeps the pages below in view.
    window_.SelectPageRow(pages.CurrentPage);
    if (pages.CurrentPage < pages.PageCount - 2)
        window_.SelectPageRow(pages.CurrentPage + 2);
    window_.SelectPageRow(pages.CurrentPage);
    window_.FocusPageList();
}

void PageButtons::comSwapUp_Click()
{
    PageTable& pages = context_.Pages;
    if (pages.CurrentPage <= 0)
        return;
    SwapPages(pages, context_.Slots, pages.CurrentPage, pages.CurrentPage - 1);
    window_.RefreshPageRows();
    --pages.CurrentPage;
    Save();
    window_.SelectPageRow(pages.CurrentPage);
    // Row 3 is the first with a row three above it, row 0.
    if (pages.CurrentPage > 2)
        window_.SelectPageRow(pages.CurrentPage - 3);
    window_.SelectPageRow(pages.CurrentPage);
    window_.FocusPageList();
}

} // namespace vorn
