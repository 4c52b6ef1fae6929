#include "CopyMark.h"

#include "MainWindowView.h"
#include "ProgramContext.h"

namespace vorn {

bool ClearCopyMark(ProgramContext& context, MainWindowView& window)
{
    if (!context.State.JustCopied)
        return false;
    context.State.JustCopied = false;
    window.UpdateStatus();
    return true;
}

} // namespace vorn
