#pragma once

#include "MainWindowState.h"
#include "pages/PageFiles.h"
#include "pages/PageTable.h"
#include "pages/SlotTable.h"
#include "settings/OptionSettings.h"
#include "settings/SettingsFiles.h"
#include "sort/UndoHistory.h"

#include <QString>

namespace vorn {

class UserPrompts;
class WindowPlacementHost;

// The program-wide state: the page and slot tables, the options, the main window's
// state, and the stores that keep them on disk. One instance lives as long as the
// main window; every command reads and changes it directly.
struct ProgramContext {
    ProgramContext(const QString& baseFolder, const QString& configFolder,
        WindowPlacementHost& window, UserPrompts& prompts);

    const QString BaseFolder; // holds the program; ends in '/'
    const QString ConfigFolder; // holds the four settings files; ends in '/'
    UserPrompts& Prompts;

    PageTable Pages;
    SlotTable Slots;
    OptionSettings Options;
    MainWindowState State;
    bool PngPluginPresent = false; // the PNG plug-in file existed at start-up
    int EditSlot = 0; // the slot of the current page the folder editor edits
    int EditorResult = 0; // 1 when the last page or folder editor stored something

    PageFiles PageStore;
    SettingsFiles Settings;
    UndoHistory Undo; // what can be taken back, journalled in the config folder
};

} // namespace vorn
