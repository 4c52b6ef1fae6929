#include "ProgramContext.h"

#include "platform/Paths.h"

namespace vorn {

ProgramContext::ProgramContext(
    const QString& baseFolder, const QString& configFolder, UserPrompts& prompts)
    : BaseFolder(WithTrailingSlash(baseFolder))
    , ConfigFolder(WithTrailingSlash(configFolder))
    , Prompts(prompts)
    , DecoderProgram(
          DefaultDecoderProgram().isEmpty() ? BaseFolder + QStringLiteral("vorn-decoder")
                                            : DefaultDecoderProgram())
{
}

QString& ProgramContext::DefaultDecoderProgram()
{
    static QString program;
    return program;
}

} // namespace vorn
