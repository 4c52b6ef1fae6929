// Any line of a settings file: split it and apply it to every kind of file, as the
// loaders do. Nothing may crash, and every field the split reports must exist.
#include "FuzzSupport.h"
#include "core/OptionSettings.h"
#include "core/PageTable.h"
#include "core/SlotTable.h"
#include "settings/SettingsFiles.h"
#include "support/TestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vorn::OptionSettings options;
    static vorn::PageTable pages;
    static vorn::SlotTable slots;
    static vorn::test::FakeWindow window;
    static vorn::test::RecordingPrompts prompts;
    static vorn::SettingsFiles files(
        vorn::fuzz::ScratchFolder(), options, pages, slots, window, prompts);

    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    vorn::SettingsFields fields;
    const int count = vorn::SplitSettingsLine(line, fields);
    if (count < 0 || count > int(fields.size()))
        std::abort();
    files.ApplySettingsLine(vorn::OptionFile, count, fields);
    files.ApplySettingsLine(vorn::IndividualTransferFile, count, fields);
    return 0;
}
