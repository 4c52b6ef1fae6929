#include "PageFiles.h"

#include "core/SlotTable.h"
#include "core/UserPrompts.h"
#include "platform/Paths.h"
#include "platform/TextLineFile.h"
#include "settings/SettingsFiles.h"

#include <algorithm>

namespace vorn {

namespace {

constexpr int kFallbackNamedEntries = 10;

} // namespace

PageFiles::PageFiles(const QString& configFolder, UserPrompts& prompts)
    : configFolder_(WithTrailingSlash(configFolder))
    , prompts_(prompts)
{
}

QString PageFiles::PageFilePath() const
{
    return configFolder_ + QStringLiteral("設定_ページ.ini");
}

QString PageFiles::SlotFilePath() const
{
    return configFolder_ + QStringLiteral("設定_フォルダ.ini");
}

void PageFiles::LoadPages(PageTable& pages, const TextLinesReader& read) const
{
    const QStringList lines = read(PageFilePath()).value_or(QStringList {});
    const int count = static_cast<int>(std::min<qsizetype>(lines.size(), MaxPages));
    for (int i = 0; i < count; ++i)
        pages.PageNames.at(i) = lines.at(i);
    pages.PageCount = count;
    if (count == MaxPages)
        return;
    for (int i = 0; i < kFallbackNamedEntries; ++i) {
        // The program's own name for a page follows the interface's language; a name
        // the file holds is the user's and stays as it is.
        if (pages.PageNames.at(i).isEmpty()) {
            //: The name the program gives a page whose name is missing from the page
            //: file; %1 is the page's number, from 1.
            pages.PageNames.at(i) = tr("%1グループ").arg(i + 1);
        }
    }
}

void PageFiles::LoadSlots(
    const PageTable& pages, SlotTable& slots, const TextLinesReader& read) const
{
    const QStringList lines = read(SlotFilePath()).value_or(QStringList {});
    // One cursor runs through all pages; with ten slots of two lines each, page 1 starts at line
    // index 20.
    qsizetype next = 0;
    for (int page = 0; page < pages.PageCount; ++page) {
        for (DestinationSlot& slot : slots.Page(page)) {
            if (next >= lines.size())
                return;
            slot.FolderName = lines.at(next++);
            // Checked again between the two lines: a file ending after a name sets that name and
            // leaves the slot's path as it was.
            if (next >= lines.size())
                return;
            slot.FolderPath = lines.at(next++);
        }
    }
}

SettingsText PageFiles::PageText(const PageTable& pages) const
{
    SettingsText text { PageFilePath(), {} };
    for (int i = 0; i < pages.PageCount; ++i)
        text.lines << pages.PageNames.at(i);
    return text;
}

SettingsText PageFiles::SlotText(const PageTable& pages, const SlotTable& slots) const
{
    SettingsText text { SlotFilePath(), {} };
    for (int page = 0; page < pages.PageCount; ++page) {
        // Empty slots are written as two empty lines; leaving them out would shift every later
        // slot on the next load.
        for (const DestinationSlot& slot : slots.Page(page))
            text.lines << slot.FolderName << slot.FolderPath;
    }
    return text;
}

SettingsText PageFiles::NumberingText(const SettingsFiles& settings)
{
    return { settings.GetSettingsFilePath(IndividualTransferFile),
        settings.ComposeSettingsFile(IndividualTransferFile) };
}

// A new name moves no page, so the slot and numbering files still match and need no rewrite.
bool PageFiles::SavePages(const PageTable& pages) const
{
    const SettingsText text = PageText(pages);
    return SaveSettingsLines(text.path, text.lines, prompts_);
}

bool PageFiles::SaveSlots(
    const PageTable& pages, const SlotTable& slots, SettingsFiles& settings) const
{
    // The slot file is read against the page file's pages: before the first page is
    // saved (a first start's default page), slots saved alone would read as none.
    if (!IsOrdinaryFile(PageFilePath()))
        return SavePagesAndSlots(pages, slots, settings);
    return SaveSettingsTogether({ SlotText(pages, slots), NumberingText(settings) }, prompts_);
}

bool PageFiles::SavePagesAndSlots(
    const PageTable& pages, const SlotTable& slots, SettingsFiles& settings) const
{
    return SaveSettingsTogether(
        { PageText(pages), SlotText(pages, slots), NumberingText(settings) }, prompts_);
}

} // namespace vorn
