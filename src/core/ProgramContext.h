#pragma once

#include "MainWindowState.h"
#include "OptionSettings.h"
#include "PageTable.h"
#include "PictureFormats.h"
#include "SlotTable.h"

#include <QString>

namespace vorn {

class UserPrompts;

// The program-wide state: the page and slot tables, the options and the main window's
// state. One instance lives as long as the main window; every command reads and
// changes it directly. The files that keep it on disk are owned at the top of the
// program and handed to the commands that save.
struct ProgramContext {
    ProgramContext(const QString& baseFolder, const QString& configFolder, UserPrompts& prompts);

    // The decoder helper of every context made from now on, where it is not beside the
    // program (the tests' builds).
    static QString& DefaultDecoderProgram();

    const QString BaseFolder; // holds the program; ends in '/'
    const QString ConfigFolder; // holds the four settings files; ends in '/'
    UserPrompts& Prompts;
    // The decoder helper the program starts: beside the program unless set otherwise.
    QString DecoderProgram;

    PageTable Pages;
    SlotTable Slots;
    OptionSettings Options;
    MainWindowState State;
    PictureFormats Formats; // the names that are pictures, with the plug-ins loaded at start-up
    int EditSlot = 0; // the slot of the current page the folder editor edits
    int EditorResult = 0; // 1 when the last page or folder editor stored something
};

} // namespace vorn
