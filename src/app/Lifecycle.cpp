#include "Lifecycle.h"

#include "browse/Browser.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "pages/FolderRegistration.h"
#include "pages/PageFiles.h"
#include "platform/Leftovers.h"
#include "platform/Paths.h"
#include "settings/SettingsFiles.h"
#include "sort/UndoHistory.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <utility>

namespace vorn {

Lifecycle::Lifecycle(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
    UndoHistory& undo, Browser& browser, MainWindowView& view)
    : context_(context)
    , pageStore_(pageStore)
    , settings_(settings)
    , undo_(undo)
    , browser_(browser)
    , view_(view)
{
}

QStringList Lifecycle::GetCommandLinePaths(const LaunchArguments& launch)
{
    // Made absolute before the working directory moves to the base folder, so that
    // "vorn photos" opens the photos folder the user was looking at.
    QStringList paths;
    for (const QString& argument : launch.Arguments) {
        if (!argument.isEmpty())
            paths << QDir(launch.LaunchFolder).absoluteFilePath(argument);
    }
    return paths;
}

QString Lifecycle::GetCommandLinePath(const LaunchArguments& launch)
{
    return FirstToOpen(GetCommandLinePaths(launch));
}

QString Lifecycle::FirstToOpen(const QStringList& paths)
{
    return paths.value(0);
}

void Lifecycle::StartPluginCheck()
{
    if (!pluginCheck_)
        pluginCheck_ = std::make_unique<BackgroundPluginCheck>(
            browser_.PluginFolder(), browser_.PluginChecker());
}

void Lifecycle::StartReadingSettings()
{
    if (!settingsAhead_)
        settingsAhead_ = std::make_unique<TextLinesAhead>(QStringList { pageStore_.PageFilePath(),
            pageStore_.SlotFilePath(), settings_.GetSettingsFilePath(OptionFile),
            settings_.GetSettingsFilePath(IndividualTransferFile) });
}

void Lifecycle::Form_Load(const LaunchArguments& launch)
{
    startPath_ = GetCommandLinePath(launch);
    // Every plug-in is tried once, while the window is built and shown; the start folder
    // is listed with the names they read once they have answered (Form_Shown).
    StartPluginCheck();
    QDir::setCurrent(context_.BaseFolder);

    StartReadingSettings();
    const TextLinesReader read = settingsAhead_->Reader();
    // The slot file is read against the page count, so pages come first.
    pageStore_.LoadPages(context_.Pages, read);
    pageStore_.LoadSlots(context_.Pages, context_.Slots, read);

    // The defaults go in before the loads, which would otherwise be overwritten.
    SetDefaultOptions(context_.Options, context_.Slots);
    // Without an option file this is the user's first start: whatever a saved file
    // says stays as it says.
    if (!settings_.LoadSettingsFile(OptionFile, read))
        settings_.UseFirstStartSettings();
    // Each slot's numbering matters only once a picture is sent, so its thousands of
    // lines are read on a thread while the window shows; Form_Shown applies them before
    // any key acts.
    numberingLoad_ = std::async(
        std::launch::async, [lines = settings_.ReadSettingsLines(IndividualTransferFile, read)] {
            return lines ? SettingsFiles::ReadSlotNumbering(*lines) : std::vector<SlotNumbering> {};
        });
    settingsAhead_.reset();

    InitWindowState();
    // What the last run could still take back is read on a thread while the window is
    // built and shown: a full journal takes longer than the window. Nothing asks for
    // it before Form_Shown has it.
    undoLoad_ = std::jthread([this] {
        undo_.Load();
        if (recover_)
            recovered_ = recover_();
    });
    view_.UpdateStatus();
    view_.FillPanes();
}

void Lifecycle::Form_Shown(std::function<void()> done)
{
    startedUp_ = std::move(done);
    // What saves killed part way left in the config folder. Only files untouched for
    // long go, so a save of this run is never taken; the window need not wait for it.
    RemoveLeftovers(context_.ConfigFolder, SettingsLeftoverName());
    if (numberingLoad_.valid())
        settings_.ApplySlotNumbering(numberingLoad_.get());
    ContinueStartUp();
}

void Lifecycle::ContinueStartUp()
{
    if (!pluginCheck_->IsDone()) {
        QObject::connect(
            pluginCheck_.get(), &BackgroundPluginCheck::Finished, pluginCheck_.get(),
            [this] { ContinueStartUp(); }, Qt::SingleShotConnection);
        return;
    }
    // Read by now, as a rule: the journal takes less time than the plug-ins.
    if (undoLoad_.joinable())
        undoLoad_.join();
    const QStringList pluginProblems = browser_.UsePlugins(pluginCheck_->Take());
    // This step lasts until its message has been read, the folder's until it has opened.
    startUpSteps_ = 1;
    StartListing(startPath_);
    OpenCommandLinePath(startPath_);
    startPath_.clear();
    if (opensLater_.isEmpty()) {
        listing_.reset();
    } else {
        ++startUpSteps_;
        QObject::connect(listing_.get(), &BackgroundListing::Finished, listing_.get(), [this] {
            FinishOpening();
            EndStartUpStep();
        });
    }
    if (!recovered_.isEmpty())
        context_.Prompts.ShowMessage(
            std::exchange(recovered_, QString()), UserPrompts::DefaultTitle());
    // Those that failed are named in one message.
    if (!pluginProblems.isEmpty())
        context_.Prompts.ShowMessage(
            //: After the start-up: the plug-ins that failed, one a line, each with why.
            tr("次のプラグインは読み込めなかったため、使用しません。\n\n%1", nullptr,
                int(pluginProblems.size()))
                .arg(pluginProblems.join(u'\n')),
            UserPrompts::DefaultTitle());
    EndStartUpStep();
}

void Lifecycle::EndStartUpStep()
{
    if (--startUpSteps_ > 0 || !startedUp_)
        return;
    const std::function<void()> done = std::move(startedUp_);
    startedUp_ = nullptr;
    done();
}

void Lifecycle::Form_Unload()
{
    settings_.SaveSettingsFile(OptionFile);
}

void Lifecycle::InitWindowState()
{
    MainWindowState& state = context_.State;
    state.JustCopied = false;
    state.CopiedSlot = 0;
    state.TransferLock = false;
    state.PictureLoaded = false;

    // Creating the folder may fail (nothing to be done about a read-only disk); the
    // first save then says so.
    if (!PathExists(context_.ConfigFolder))
        QDir().mkpath(context_.ConfigFolder);

    PageTable& pages = context_.Pages;
    if (pages.PageCount <= 0) {
        pages.PageCount = 1;
        // In the interface's language; from here on it is the user's page, kept as it is.
        //: The name of the first page on a first start; the user can rename it.
        pages.PageNames[0] = tr("新規ページ");
        // The user's own pictures and documents folders, those that exist, from the
        // first slot on, each named as the file manager names it.
        int slot = 0;
        for (const auto location :
            { QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation }) {
            QString folder = ExistingUserFolder(location);
            if (folder.isEmpty())
                continue;
            DestinationSlot& preset = context_.Slots.Slot(0, slot++);
            preset.FolderName = LastPathComponent(folder);
            preset.FolderPath = folder;
        }
    }

    if (pages.CurrentPage > MaxPages - 1 || pages.CurrentPage < 0)
        pages.CurrentPage = 0;
    if (pages.CurrentPage > pages.PageCount - 1)
        pages.CurrentPage = 0;
}

void Lifecycle::StartListing(const QString& startPath)
{
    if (startPath.isEmpty())
        return;
    QString folder;
    if (IsOrdinaryFile(startPath))
        folder = QFileInfo(QDir::cleanPath(QFileInfo(startPath).absoluteFilePath())).absolutePath();
    else if (IsFolder(WithTrailingSlash(startPath)))
        folder = startPath;
    else
        return;
    listing_ = std::make_unique<BackgroundListing>(
        folder, context_.Formats, ShotFilesOption(context_.Options), lister_);
}

void Lifecycle::FinishOpening()
{
    if (opensLater_.isEmpty() || !listing_)
        return;
    const QString path = opensLater_;
    opensLater_.clear();
    std::optional<ListedFolder> listed = listing_->WaitFor(INT_MAX);
    listing_.reset();
    browser_.OpenPath(path, std::move(listed));
    view_.UpdateStatus();
}

void Lifecycle::OpenCommandLinePath(const QString& path)
{
    if (path.isEmpty())
        return;
    QString target = path;
    if (!IsOrdinaryFile(target)) {
        target = WithTrailingSlash(target);
        if (!IsFolder(target)) {
            //: A folder or picture given on the command line, or handed over by a second
            //: start, does not exist.
            context_.Prompts.ShowMessage(tr("指定のパスが見つかりません"),
                //: Title of the message that a path given to the program does not exist.
                tr("パラメータ判定"));
            return;
        }
    }
    OpenPath(target);
}

void Lifecycle::OpenPath(const QString& path)
{
    if (!listing_) {
        browser_.OpenPath(path);
        return;
    }
    std::optional<ListedFolder> listed = listing_->WaitFor(kListingWaitMs);
    if (!listed) {
        opensLater_ = path;
        return;
    }
    listing_.reset();
    browser_.OpenPath(path, std::move(listed));
    view_.UpdateStatus();
}

} // namespace vorn
