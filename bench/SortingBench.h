#pragma once

#include "app/ProgramStores.h"
#include "browse/Browser.h"
#include "core/ProgramContext.h"
#include "platform/FileOperations.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "support/TestSupport.h"

#include <QImage>

// What a benchmark of sorting needs: a program context in a sandbox with a source
// folder and a destination folder, the real file operations (no drive is optical)
// and the transfer on top.
struct NoDrives final : vorn::DriveTypes {
    bool IsOpticalDrive(const QString&) const override { return false; }
};

struct SortingBench {
    SortingBench()
        : context(base.Path(), base.Path(), prompts)
    {
        source = base.MakeFolder("src");
        destination = base.MakeFolder("dest");
        context.Pages.PageCount = 1;
    }

    // Saves a plain picture of this size as a JPEG in the source folder.
    void AddPicture(const QString& name, QSize size) const
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(source + name, "JPG");
    }

    vorn::test::Sandbox base;
    vorn::test::FakeWindow window;
    vorn::test::RecordingPrompts prompts;
    vorn::ProgramContext context;
    vorn::ProgramStores stores { context, window };
    vorn::Browser browser { context, window };
    vorn::SystemFileOperations files;
    NoDrives drives;
    vorn::ImageFileOperations commands { files, drives, prompts, context.Options };
    vorn::DuplicateNameDialog dialog { prompts };
    vorn::ImageTransfer transfer { context, stores.Undo, browser, commands, dialog, window };
    QString source;
    QString destination;
};
