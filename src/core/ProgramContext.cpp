#include "ProgramContext.h"

#include "platform/Paths.h"

namespace vorn {

ProgramContext::ProgramContext(
    const QString& baseFolder, const QString& configFolder, UserPrompts& prompts)
    : BaseFolder(WithTrailingSlash(baseFolder))
    , ConfigFolder(WithTrailingSlash(configFolder))
    , Prompts(prompts)
{
}

} // namespace vorn
