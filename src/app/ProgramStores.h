#pragma once

#include "pages/PageFiles.h"
#include "settings/SettingsFiles.h"
#include "sort/BegunShots.h"
#include "sort/UndoHistory.h"

namespace vorn {

struct ProgramContext;
class WindowPlacementHost;

// The files in the config folder that keep the program's state between runs: pages
// and slots, the options with the window placement, the undo journal and the records
// of the shots under way beside it.
struct ProgramStores {
    ProgramStores(ProgramContext& context, WindowPlacementHost& window);

    PageFiles PageStore;
    SettingsFiles Settings;
    UndoHistory Undo;
    BegunShots Shots;
};

} // namespace vorn
