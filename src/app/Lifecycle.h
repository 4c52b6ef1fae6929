#pragma once

#include "browse/FolderListing.h"
#include "decode/BackgroundPluginCheck.h"
#include "platform/TextLinesAhead.h"
#include "settings/SettingsFiles.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace vorn {

class Browser;
class MainWindowView;
struct ProgramContext;
class PageFiles;
class UndoHistory;

// How the program was started: its arguments (without the program's own name) and
// the folder it was started from, against which a relative path argument counts.
struct LaunchArguments {
    QStringList Arguments;
    QString LaunchFolder;
};

// Start-up and shut-down of the program, and opening the path it was started with.
class Lifecycle {
    Q_DECLARE_TR_FUNCTIONS(vorn::Lifecycle)

public:
    Lifecycle(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
        UndoHistory& undo, Browser& browser, MainWindowView& view);

    // Starts trying the plug-ins on a thread of their own, so that the window is built
    // while the helper processes answer. Form_Load starts it when nobody has.
    void StartPluginCheck();

    // Starts reading the pages, slots and settings on a thread, so that the window is
    // built meanwhile; Form_Load loads what it read. Form_Load reads them itself when
    // nobody has started this.
    void StartReadingSettings();

    // What the program does before its window is first shown, in this order: the base
    // folder becomes the working directory; pages, slots, options (with the window
    // placement) and the slots' numbering are loaded; the state is initialised and
    // repaired; the undo journal starts being read on a thread; the status line and the
    // panes are built. Until Form_Shown calls `done`, nothing may ask the undo history
    // anything, nor open a picture.
    void Form_Load(const LaunchArguments& launch);

    // The rest of start-up, once the window has shown: when the undo journal has been
    // read and the plug-ins have answered, the names they read become pictures, the
    // start path opens, and the plug-ins left out are named in one message. `done` is
    // called once all of it is over.
    // The start path's folder is listed on a thread. A listing done within
    // kListingWaitMs opens at once, so that the first picture is asked for before the
    // window's first paint; a longer one (a folder of very many pictures, a slow disk)
    // lets the window paint and opens when it is done, which may be after the message.
    static constexpr int kListingWaitMs = 20;
    void Form_Shown(std::function<void()> done);

    // Saves the option file with the window placement as it is now.
    void Form_Unload();

    void InitWindowState();

    // Opens `path` (absolute, or empty for none) as a folder or a picture, or says
    // that it does not exist.
    void OpenCommandLinePath(const QString& path);

    // What settles, once the journal is read, the shots a killed run left half-way
    // (ShotRecovery): it runs on the journal's thread, and what it returns is shown
    // once start-up is over.
    void SetShotRecovery(std::function<QString()> recover) { recover_ = std::move(recover); }

    // What lists the start folder; tests make it slow.
    void SetLister(BackgroundListing::Lister lister) { lister_ = std::move(lister); }

    // Opens a folder as the source folder, or a picture with its folder, and draws.
    void OpenPath(const QString& path);

    // The arguments made absolute, empty ones left out. The shell has already split the
    // command line, so a path with blanks arrives whole.
    static QStringList GetCommandLinePaths(const LaunchArguments& launch);
    // Of several paths (a file manager's selection, "vorn *.jpg"), the one opened: the
    // first, as a folder or as a picture in its folder; empty text when there is none.
    static QString FirstToOpen(const QStringList& paths);
    // The one opened of the command line's paths.
    static QString GetCommandLinePath(const LaunchArguments& launch);

private:
    void ContinueStartUp();
    void StartListing(const QString& startPath);
    void FinishOpening();
    void EndStartUpStep();

    ProgramContext& context_;
    PageFiles& pageStore_;
    SettingsFiles& settings_;
    UndoHistory& undo_;
    Browser& browser_;
    MainWindowView& view_;
    BackgroundListing::Lister lister_ = ListFolderPictures;
    std::unique_ptr<BackgroundPluginCheck> pluginCheck_;
    std::unique_ptr<TextLinesAhead> settingsAhead_; // until Form_Load has loaded them
    std::unique_ptr<BackgroundListing> listing_;
    QString startPath_; // the first argument made absolute, until it has been opened
    QString opensLater_; // the start path, while its folder is being listed
    std::function<void()> startedUp_; // called when Form_Shown's work is over
    int startUpSteps_ = 0; // of Form_Shown's work still under way
    std::jthread undoLoad_; // reads the undo journal during start-up
    std::function<QString()> recover_;
    QString recovered_; // what the recovery has to say, until start-up shows it
    std::future<std::vector<SlotNumbering>> numberingLoad_; // until Form_Shown applies it
};

} // namespace vorn
