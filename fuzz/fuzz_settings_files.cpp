// Any contents of one of the four settings files (the first byte picks which: pages,
// slots, options, numbering), loaded as at start-up, saved, loaded again and saved
// again: the two saves must be byte for byte the same.
#include "FuzzSupport.h"
#include "core/OptionSettings.h"
#include "core/PageTable.h"
#include "core/SlotTable.h"
#include "pages/PageFiles.h"
#include "settings/SettingsFiles.h"
#include "support/TestSupport.h"

#include <memory>

namespace {

// One program start's worth of settings state. Each instance has its own tables, but all share the
// scratch folder, so one instance can pass state to the next only through the files.
struct Settings {
    Settings()
        : pageFiles(vorn::fuzz::ScratchFolder(), prompts)
        , settingsFiles(vorn::fuzz::ScratchFolder(), options, pages, slots, window, prompts)
    {
    }

    void Load()
    {
        pageFiles.LoadPages(pages);
        pageFiles.LoadSlots(pages, slots);
        // Defaults go in before the two settings files are read; set afterwards, they would
        // replace what those files had just loaded.
        vorn::SetDefaultOptions(options, slots);
        settingsFiles.LoadSettingsFile(vorn::OptionFile);
        settingsFiles.LoadSettingsFile(vorn::IndividualTransferFile);
    }

    QByteArray SaveAndRead()
    {
        pageFiles.SavePagesAndSlots(pages, slots, settingsFiles);
        settingsFiles.SaveSettingsFile(vorn::OptionFile);
        QByteArray all;
        for (const QString& path : Paths()) {
            QFile file(path);
            // A file that cannot be opened adds nothing, not even the closing zero byte, so a
            // missing file compares differently from an empty one.
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll() + '\0';
        }
        return all;
    }

    // The order matters: the input's first byte indexes this list, so a byte of 6 picks entry 2,
    // the options file.
    QStringList Paths() const
    {
        return { pageFiles.PageFilePath(), pageFiles.SlotFilePath(),
            settingsFiles.GetSettingsFilePath(vorn::OptionFile),
            settingsFiles.GetSettingsFilePath(vorn::IndividualTransferFile) };
    }

    vorn::test::FakeWindow window;
    vorn::test::RecordingPrompts prompts;
    vorn::OptionSettings options;
    vorn::PageTable pages;
    vorn::SlotTable slots;
    // Members are constructed in declaration order, so what these two are given must stay declared
    // above them.
    vorn::PageFiles pageFiles;
    vorn::SettingsFiles settingsFiles;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto first = std::make_unique<Settings>();
    const QStringList paths = first->Paths();
    // Files saved for the previous input would otherwise be loaded with this one.
    for (const QString& path : paths)
        QFile::remove(path);
    vorn::fuzz::WriteScratchFile(paths[data[0] % 4], data + 1, size - 1);
    first->Load();
    const QByteArray saved = first->SaveAndRead();

    // A fresh instance, so a value lost in saving cannot survive in memory and hide the loss.
    const auto again = std::make_unique<Settings>();
    again->Load();
    if (again->SaveAndRead() != saved)
        std::abort();
    return 0;
}
