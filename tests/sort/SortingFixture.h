#pragma once

#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "platform/FileOperations.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <functional>

namespace vorn::test {

// Makes every path under one of its folders an optical drive.
class FakeDrives final : public DriveTypes {
public:
    bool IsOpticalDrive(const QString& path) const override
    {
        // Compares text alone, so a listed folder need not exist; with an empty list no path is
        // optical.
        for (const QString& folder : opticalFolders)
            if (path.startsWith(folder))
                return true;
        return false;
    }
    QStringList opticalFolders;
};

// The real file operations, with a hook that runs just before a move, a path whose
// operation fails, and a record of what was asked.
class HookedFiles final : public FileOperations {
public:
    FileOpResult CopyFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite, CopyProgress* progress) override
    {
        calls << "copy " + target + (overwrite ? " over" : "");
        if (target == failing)
            return { FileOpError::AccessDenied, {} };
        return real.CopyFile(source, target, overwrite, progress);
    }
    FileOpResult MoveFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite, CopyProgress* progress) override
    {
        calls << "move " + target + (overwrite ? " over" : "");
        if (beforeMove)
            beforeMove();
        if (target == failing)
            return { FileOpError::AccessDenied, {} };
        return real.MoveFile(source, target, overwrite, progress);
    }
    FileOpResult TrashFile(const QString& path) override
    {
        calls << "trash " + path;
        if (path == failing)
            return { FileOpError::AccessDenied, {} };
        return real.TrashFile(path);
    }
    FileOpResult RemoveFile(const QString& path) override
    {
        calls << "remove " + path;
        return real.RemoveFile(path);
    }
    FileOpResult RestoreFromTrash(const QString& path, const TrashedItem& item) override
    {
        calls << "restore " + path;
        return real.RestoreFromTrash(path, item);
    }
    FileOpResult PurgeFromTrash(const QString& path, const TrashedItem& item) override
    {
        calls << "purge " + path;
        return real.PurgeFromTrash(path, item);
    }

    SystemFileOperations real;
    std::function<void()> beforeMove;
    QString failing; // the target of a move or copy, or the file to trash, that fails
    QStringList calls;
};

// A source folder of small real pictures, a destination folder, and everything a
// transfer needs, in a sandbox.
struct Sorting {
    explicit Sorting(const QStringList& pictures = { "a.jpg", "b.jpg", "c.jpg" })
        : context(base.Path(), base.Path(), prompts)
    {
        context.Pages.PageCount = 2;
        // The names of the plug-ins the program ships, so that their pictures list.
        context.Formats = PictureFormats({ ".png", ".heic", ".webp" });
        source = base.MakeFolder("src");
        destination = base.MakeFolder("dest");
        for (const QString& name : pictures)
            AddPicture("src/" + name);
        browser.Display().Resize(QSize(32, 32));
        SetSlot(0, destination);
        // Comes last in the constructor because the pictures and the formats must be in place when
        // the folder is opened.
        browser.OpenSourceFolder(source);
    }

    // A small decodable picture; its bytes tell the files apart.
    void AddPicture(const QString& path, int size = 4) const
    {
        // The content is BMP whatever the extension. One side grows by 0 to 4 with the path's
        // hash, so size 4 gives 4 to 8.
        base.Write(path, Encode(Gradient(size, size + int(qHash(path) % 5)), "bmp"));
    }

    DestinationSlot& SetSlot(int slot, const QString& folder, int page = 0)
    {
        // Returns the live slot, so a test can go on to set its numbering. Note that Slot takes
        // the page first, SetSlot the slot.
        DestinationSlot& s = context.Slots.Slot(page, slot);
        s.FolderName = QStringLiteral("slot %1").arg(slot);
        s.FolderPath = folder;
        return s;
    }

    QString Current() const
    {
        // Index 0 means that no picture is current.
        return list.CurrentIndex ? list.ImageName(list.CurrentIndex) : QString();
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& m : prompts.messages)
            texts << m.text;
        return texts;
    }

    // The order is binding: members are built from those above them, and transfer needs nearly
    // all. list and options refer into context, so changes made through them reach the transfer.
    Sandbox base;
    FakeWindow window;
    RecordingPrompts prompts;
    ProgramContext context;
    ProgramStores stores { context, window };
    Browser browser { context, window };
    HookedFiles files;
    FakeDrives drives;
    ImageFileOperations commands { files, drives, prompts, context.Options };
    DuplicateNameDialog dialog { prompts };
    ImageTransfer transfer { context, stores.Undo, browser, commands, dialog, window };
    ImageList& list = context.State.Images;
    OptionSettings& options = context.Options;
    QString source;
    QString destination;
};

} // namespace vorn::test
