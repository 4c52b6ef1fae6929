// Any keys file: read it as the start-up does. Nothing may crash; what it binds must be
// written back and read again as the same bindings, with no problem, as the bytes Save
// would write, and every problem it reports must name a line or the file.
#include "FuzzSupport.h"
#include "sort/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const vorn::KeyBindingsFile file(vorn::fuzz::ScratchFolder());
    if (!vorn::fuzz::WriteScratchFile(file.Path(), data, size))
        return 0;
    const vorn::ParsedKeyBindings parsed = file.Load();
    for (const vorn::KeyBindingProblem& problem : parsed.problems) {
        if (problem.line < 0 || problem.why.isEmpty())
            std::abort();
    }
    (void)file.DescribeProblems(parsed.problems);
    const vorn::ParsedKeyBindings again
        = vorn::KeyBindingsFile::Read(vorn::KeyBindingsFile::Encode(parsed.bindings));
    if (!(again.bindings == parsed.bindings) || !again.problems.isEmpty())
        std::abort();
    return 0;
}
