#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

class Browser;
class MainWindowView;
struct ProgramContext;
class PageFiles;
class SettingsFiles;
class UndoHistory;

// How the program was started: its arguments (without the program's own name) and
// the folder it was started from, against which a relative path argument counts.
struct LaunchArguments {
    QStringList Arguments;
    QString LaunchFolder;
};

// Start-up and shut-down of the program, and opening the path it was started with.
class Lifecycle {
public:
    Lifecycle(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
        UndoHistory& undo, Browser& browser, MainWindowView& view);

    // Everything the program does before its window is first shown, in this order:
    // the base folder becomes the working directory; pages, slots, options (with the
    // window placement) and the slots' numbering are loaded; the state is initialised
    // and repaired; the start path is opened; the status line and the panes are built.
    void Form_Load(const LaunchArguments& launch);

    // Saves the option file with the window placement as it is now.
    void Form_Unload();

    void InitWindowState();

    // Opens `path` (absolute, or empty for none) as a folder or a picture, or says
    // that it does not exist.
    void OpenCommandLinePath(const QString& path);

    // Opens a folder as the source folder, or a picture with its folder, and draws.
    void OpenPath(const QString& path);

    // The first argument made absolute, or empty text when there is none. The shell has
    // already split the command line, so a path with blanks arrives whole.
    static QString GetCommandLinePath(const LaunchArguments& launch);

private:
    ProgramContext& context_;
    PageFiles& pageStore_;
    SettingsFiles& settings_;
    UndoHistory& undo_;
    Browser& browser_;
    MainWindowView& view_;
};

} // namespace vorn
