/*
 * Ignores a page that does not exist or is already current, so choosing the current page again
 * keeps its copy mark.
 */
#include "PageSelection.h"

#include "core/CopyMark.h"
#include "core/ProgramContext.h"

namespace vorn {

void SelectPage(ProgramContext& context, MainWindowView& window, int page)
{
    if (!context.Pages.IsPage(page) || page == context.Pages.CurrentPage)
        return;
    context.Pages.CurrentPage = page;
    ClearCopyMark(context, window);
}

} // namespace vorn
