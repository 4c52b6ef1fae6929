#include "PageSelection.h"

#include "app/MainWindowView.h"
#include "app/ProgramContext.h"

namespace vorn {

void SelectPage(ProgramContext& context, MainWindowView& window, int page)
{
    if (!context.Pages.IsPage(page) || page == context.Pages.CurrentPage)
        return;
    context.Pages.CurrentPage = page;
    if (context.State.JustCopied) {
        context.State.JustCopied = false;
        window.UpdateStatus();
    }
}

} // namespace vorn
