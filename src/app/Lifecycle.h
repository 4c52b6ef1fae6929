#pragma once

#include "browse/FolderListing.h"

#include <QString>
#include <QStringList>

#include <memory>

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

    // The start path's folder is listed on a thread while start-up goes on. A listing
    // done within kListingWaitMs opens as part of start-up; a longer one (a folder of
    // very many pictures, a slow disk) lets the window show and paint first, and the
    // folder opens when Listing() says it is done: the window calls FinishOpening.
    static constexpr int kListingWaitMs = 100;
    BackgroundListing* Listing() const { return opensLater_.isEmpty() ? nullptr : listing_.get(); }
    void FinishOpening();

    // What lists the start folder; tests make it slow.
    void SetLister(BackgroundListing::Lister lister) { lister_ = std::move(lister); }

    // Opens a folder as the source folder, or a picture with its folder, and draws.
    void OpenPath(const QString& path);

    // The first argument made absolute, or empty text when there is none. The shell has
    // already split the command line, so a path with blanks arrives whole.
    static QString GetCommandLinePath(const LaunchArguments& launch);

private:
    void StartListing(const QString& startPath);

    ProgramContext& context_;
    PageFiles& pageStore_;
    SettingsFiles& settings_;
    UndoHistory& undo_;
    Browser& browser_;
    MainWindowView& view_;
    BackgroundListing::Lister lister_ = ListImageNames;
    std::unique_ptr<BackgroundListing> listing_;
    QString opensLater_; // the start path, while its folder is being listed
};

} // namespace vorn
