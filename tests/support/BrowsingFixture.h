#pragma once

#include "TestSupport.h"
#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"

namespace vorn::test {

// The program's state and its browser in a sandbox that is both its base folder and
// its config folder, with a window and prompts that record what they were asked.
struct BrowsingFixture {
    BrowsingFixture()
        : context(base.Path(), base.Path(), prompts)
    {
    }

    Sandbox base;
    FakeWindow window;
    RecordingPrompts prompts;
    ProgramContext context;
    ProgramStores stores { context, window };
    Browser browser { context, window };
};

} // namespace vorn::test
