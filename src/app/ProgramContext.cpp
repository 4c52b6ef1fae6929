#include "ProgramContext.h"

#include "platform/Paths.h"

namespace vorn {

ProgramContext::ProgramContext(const QString& baseFolder, const QString& configFolder,
    WindowPlacementHost& window, UserPrompts& prompts)
    : BaseFolder(WithTrailingSlash(baseFolder))
    , ConfigFolder(WithTrailingSlash(configFolder))
    , Prompts(prompts)
    , PageStore(ConfigFolder, prompts)
    , Settings(ConfigFolder, Options, Pages, Slots, window, prompts)
    , Undo(ConfigFolder + QStringLiteral("元に戻す.journal"))
{
}

} // namespace vorn
