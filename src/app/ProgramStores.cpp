#include "ProgramStores.h"

#include "core/ProgramContext.h"

namespace vorn {

ProgramStores::ProgramStores(ProgramContext& context, WindowPlacementHost& window)
    : PageStore(context.ConfigFolder, context.Prompts)
    , Settings(context.ConfigFolder, context.Options, context.Pages, context.Slots, window,
          context.Prompts)
    , Undo(context.ConfigFolder + QStringLiteral("元に戻す.journal"))
    , Shots(context.ConfigFolder)
{
}

} // namespace vorn
