// Sends the shot on show in SOURCE into DESTINATION as the program does (the transfer,
// the delete key or Ctrl+Z, with the shot's record in CONFIG beside its journal), and
// kills itself with SIGKILL at the Nth point its begun shot reaches (BegunShots), or
// once the Nth move or copy has written part of its file:
//   shot_kill_probe CONFIG SOURCE DESTINATION move|copy|trash|remove|undo [options]
//     --kill-at N      the Nth step of the shot (0: before its first file)
//     --kill-in-copy N the Nth move or copy, part way through its data
//     --overwrite      the files of the same names in DESTINATION are overwritten
//     --for-good       what is overwritten or deleted goes for good, not to the trash
//     --recover        first settles what a killed run left, as a start does (action
//                      "none" for only that); prints "told" and the message, if any
//     --all            sends one shot after another until none is left (move, copy)
//     --no-records     keeps no records of its shots: sends them as the program did
//                      before it had them, for a baseline
// Exits 0 when it was not killed: it prints "reached N" for the steps it passed.

#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "browse/Navigation.h"
#include "core/ProgramContext.h"
#include "platform/CopyLedger.h"
#include "platform/FileOperations.h"
#include "platform/Paths.h"
#include "sort/BegunShots.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "sort/KeyCommands.h"
#include "sort/ShotRecovery.h"
#include "sort/UndoCommand.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace vorn;

namespace {

class NoDrives final : public DriveTypes {
public:
    bool IsOpticalDrive(const QString&) const override { return false; }
};

// The real file operations, killed part way through the data of one move or copy:
// a thread watches the copy's progress and kills the process as soon as some of the
// file, not all of it, is written.
class KilledInCopy final : public FileOperations {
public:
    explicit KilledInCopy(FileOperations& real, int killAt)
        : real_(real)
        , killAt_(killAt)
    {
    }
    FileOpResult CopyFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite, CopyProgress* progress) override
    {
        CopyProgress own;
        CopyProgress* watched = Watch(progress != nullptr ? progress : &own);
        return real_.CopyFile(source, target, overwrite, watched);
    }
    FileOpResult MoveFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite, CopyProgress* progress) override
    {
        CopyProgress own;
        CopyProgress* watched = Watch(progress != nullptr ? progress : &own);
        return real_.MoveFile(source, target, overwrite, watched);
    }
    FileOpResult TrashFile(const QString& path) override { return real_.TrashFile(path); }
    FileOpResult RemoveFile(const QString& path) override { return real_.RemoveFile(path); }
    FileOpResult RestoreFromTrash(const QString& path, const TrashedItem& item) override
    {
        return real_.RestoreFromTrash(path, item);
    }
    FileOpResult PurgeFromTrash(const QString& path, const TrashedItem& item) override
    {
        return real_.PurgeFromTrash(path, item);
    }

private:
    CopyProgress* Watch(CopyProgress* progress)
    {
        if (sent_++ != killAt_)
            return progress;
        std::thread([progress] {
            while (progress->Done.load() == 0)
                std::this_thread::yield();
            std::raise(SIGKILL);
        }).detach();
        return progress;
    }

    FileOperations& real_;
    int killAt_;
    int sent_ = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return 2;
    const QString config = args[1];
    const QString source = WithTrailingSlash(args[2]);
    const QString destination = WithTrailingSlash(args[3]);
    const QString action = args[4];
    int killAt = -1;
    int killInCopy = -1;
    bool overwrite = false;
    bool forGood = false;
    bool recover = false;
    bool all = false;
    bool records = true;
    for (qsizetype i = 5; i < args.size(); ++i) {
        if (args[i] == u"--kill-at" && i + 1 < args.size())
            killAt = args[++i].toInt();
        else if (args[i] == u"--kill-in-copy" && i + 1 < args.size())
            killInCopy = args[++i].toInt();
        else if (args[i] == u"--overwrite")
            overwrite = true;
        else if (args[i] == u"--for-good")
            forGood = true;
        else if (args[i] == u"--recover")
            recover = true;
        else if (args[i] == u"--all")
            all = true;
        else if (args[i] == u"--no-records")
            records = false;
        else
            return 2;
    }

    test::RecordingPrompts prompts;
    prompts.answerOk = true;
    test::FakeWindow window;
    ProgramContext context(config, config, prompts);
    context.Pages.PageCount = 1;
    context.Options.DelTrash = forGood ? 1 : 0;
    context.Options.owMode = overwrite ? 1 : 0;
    ProgramStores stores(context, window);
    stores.Undo.Load();
    int reached = 0;
    stores.Shots.SetStepHook([&](int step) {
        if (reached++ == killAt)
            std::raise(SIGKILL);
        std::printf("reached %d\n", step);
        std::fflush(stdout);
    });
    // As every start does first: what the last run's copies left goes.
    CopyLedger ledger(config + QStringLiteral(".vorn-copies"));
    ledger.RemoveLeftovers();
    SystemFileOperations system;
    system.UseCopyLedger(&ledger);
    if (recover) {
        if (const QString told = ShotRecovery(stores.Shots, system, stores.Undo).Run();
            !told.isEmpty())
            std::printf("told %s\n", qPrintable(told));
    }
    KilledInCopy files(system, killInCopy);
    Browser browser(context, window);
    browser.Display().Resize(QSize(32, 32));
    DestinationSlot& slot = context.Slots.Slot(0, 0);
    slot.FolderName = QStringLiteral("slot");
    slot.FolderPath = destination;
    NoDrives drives;
    ImageFileOperations commands(files, drives, prompts, context.Options);
    commands.KeepBegunShots(records ? &stores.Shots : nullptr);
    DuplicateNameDialog dialog(prompts);
    ImageTransfer transfer(context, stores.Undo, browser, commands, dialog, window);
    Navigation navigation(context, browser, window);
    KeyCommands keys(context, stores.Undo, browser, navigation, transfer, commands, window);
    UndoCommand undo(context, stores.Undo, browser, files, window);
    undo.KeepBegunShots(records ? &stores.Shots : nullptr);
    browser.OpenSourceFolder(source);

    if (action == u"move" || action == u"copy") {
        context.State.TransferMode = action == u"copy" ? 1 : 0;
        do {
            const QString shown = context.State.Images.CurrentIndex >= 1
                ? context.State.Images.ImagePath(context.State.Images.CurrentIndex)
                : QString();
            transfer.TransferCurrentImage(0);
            std::printf("sent %s\n", qPrintable(shown));
            std::fflush(stdout);
            if (action == u"copy")
                break;
        } while (all && context.State.Images.ImageCount() > 0 && prompts.messages.isEmpty());
    } else if (action == u"none") {
    } else if (action == u"trash" || action == u"remove") {
        keys.comDelete_Click();
    } else if (action == u"undo") {
        undo.UndoNewest();
    } else {
        return 2;
    }
    for (const auto& message : prompts.messages)
        std::printf("message %s\n", qPrintable(message.text));
    return 0;
}
