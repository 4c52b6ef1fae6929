#include "PageFiles.h"

#include "SlotTable.h"
#include "app/UserPrompts.h"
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

void PageFiles::LoadPages(PageTable& pages) const
{
    const QStringList lines = ReadTextLines(PageFilePath()).value_or(QStringList {});
    const int count = static_cast<int>(std::min<qsizetype>(lines.size(), MaxPages));
    for (int i = 0; i < count; ++i)
        pages.PageNames.at(i) = lines.at(i);
    pages.PageCount = count;
    if (count == MaxPages)
        return;
    for (int i = 0; i < kFallbackNamedEntries; ++i) {
        if (pages.PageNames.at(i).isEmpty())
            pages.PageNames.at(i) = QString::number(i + 1) + QStringLiteral("グループ");
    }
}

void PageFiles::LoadSlots(const PageTable& pages, SlotTable& slots) const
{
    const QStringList lines = ReadTextLines(SlotFilePath()).value_or(QStringList {});
    qsizetype next = 0;
    for (int page = 0; page < pages.PageCount; ++page) {
        for (DestinationSlot& slot : slots.Page(page)) {
            if (next >= lines.size())
                return;
            slot.FolderName = lines.at(next++);
            if (next >= lines.size())
                return;
            slot.FolderPath = lines.at(next++);
        }
    }
}

bool PageFiles::SavePages(const PageTable& pages) const
{
    QStringList lines;
    for (int i = 0; i < pages.PageCount; ++i)
        lines << pages.PageNames.at(i);
    return SaveSettingsLines(PageFilePath(), lines, prompts_);
}

bool PageFiles::SaveSlots(
    const PageTable& pages, const SlotTable& slots, SettingsFiles& settings) const
{
    QStringList lines;
    for (int page = 0; page < pages.PageCount; ++page) {
        for (const DestinationSlot& slot : slots.Page(page))
            lines << slot.FolderName << slot.FolderPath;
    }
    // The numbering file goes only with a slot file that was written.
    return SaveSettingsLines(SlotFilePath(), lines, prompts_)
        && settings.SaveSettingsFile(IndividualTransferFile);
}

} // namespace vorn
