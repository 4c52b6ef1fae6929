#pragma once

#include "pages/PageFiles.h"
#include "settings/SettingsFiles.h"
#include "sort/UndoHistory.h"

namespace vorn {

struct ProgramContext;
class WindowPlacementHost;

// The files in the config folder that keep the program's state between runs: pages
// and slots, the options with the window placement, and the undo journal.
struct ProgramStores {
    ProgramStores(ProgramContext& context, WindowPlacementHost& window);

    PageFiles PageStore;
    SettingsFiles Settings;
    UndoHistory Undo;
};

} // namespace vorn
