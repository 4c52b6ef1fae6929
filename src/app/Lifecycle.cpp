#include "Lifecycle.h"

#include "browse/Browser.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "pages/PageFiles.h"
#include "platform/Leftovers.h"
#include "platform/Paths.h"
#include "settings/SettingsFiles.h"
#include "sort/UndoHistory.h"

#include <QDir>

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

QString Lifecycle::GetCommandLinePath(const LaunchArguments& launch)
{
    if (launch.Arguments.isEmpty() || launch.Arguments.first().isEmpty())
        return {};
    // Made absolute before the working directory moves to the base folder, so that
    // "vorn photos" opens the photos folder the user was looking at.
    return QDir(launch.LaunchFolder).absoluteFilePath(launch.Arguments.first());
}

void Lifecycle::Form_Load(const LaunchArguments& launch)
{
    const QString startPath = GetCommandLinePath(launch);
    QDir::setCurrent(context_.BaseFolder);

    // The slot file is read against the page count, so pages come first.
    pageStore_.LoadPages(context_.Pages);
    pageStore_.LoadSlots(context_.Pages, context_.Slots);

    // The defaults go in before the loads, which would otherwise be overwritten.
    SetDefaultOptions(context_.Options, context_.Slots);
    settings_.LoadSettingsFile(OptionFile);
    settings_.LoadSettingsFile(IndividualTransferFile);

    InitWindowState();
    OpenCommandLinePath(startPath);
    view_.UpdateStatus();
    view_.FillPanes();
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

    context_.PngPluginPresent = PathExists(context_.BaseFolder + QStringLiteral("dll/ifPNG.spi"));

    // Creating the folder may fail (nothing to be done about a read-only disk); the
    // first save then says so.
    if (!PathExists(context_.ConfigFolder))
        QDir().mkpath(context_.ConfigFolder);
    // What saves killed part way left in the config folder.
    RemoveLeftovers(context_.ConfigFolder, SettingsLeftoverName());
    // What the last run could still take back is offered again.
    undo_.Load();

    PageTable& pages = context_.Pages;
    if (pages.PageCount <= 0) {
        pages.PageCount = 1;
        pages.PageNames[0] = QStringLiteral("新規ページ");
        DestinationSlot& documents = context_.Slots.Slot(0, 0);
        documents.FolderName = QStringLiteral("マイドキュメント");
        documents.FolderPath = GetSpecialFolder(QStringLiteral("mydocuments"));
        DestinationSlot& pictures = context_.Slots.Slot(0, 1);
        pictures.FolderName = QStringLiteral("マイピクチャー");
        pictures.FolderPath = PicturesFolder();
    }

    if (pages.CurrentPage > MaxPages - 1 || pages.CurrentPage < 0)
        pages.CurrentPage = 0;
    if (pages.CurrentPage > pages.PageCount - 1)
        pages.CurrentPage = 0;
}

void Lifecycle::OpenCommandLinePath(const QString& path)
{
    if (path.isEmpty())
        return;
    QString target = path;
    if (!IsOrdinaryFile(target)) {
        target = WithTrailingSlash(target);
        if (!IsFolder(target)) {
            context_.Prompts.ShowMessage(
                QStringLiteral("指定のパスが見つかりません"), QStringLiteral("パラメータ判定"));
            return;
        }
    }
    OpenPath(target);
}

void Lifecycle::OpenPath(const QString& path)
{
    browser_.OpenPath(path);
}

} // namespace vorn
