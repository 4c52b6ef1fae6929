#include "PageSelection.h"

#include "app/ProgramContext.h"
#include "sort/CopyMark.h"

namespace vorn {

void SelectPage(ProgramContext& context, MainWindowView& window, int page)
{
    if (!context.Pages.IsPage(page) || page == context.Pages.CurrentPage)
        return;
    context.Pages.CurrentPage = page;
    ClearCopyMark(context, window);
}

} // namespace vorn
