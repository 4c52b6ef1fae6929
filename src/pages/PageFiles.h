#pragma once

#include "platform/TextLineFile.h"

#include <QCoreApplication>
#include <QString>

namespace vorn {

struct PageTable;
class SettingsFiles;
struct SettingsText;
class SlotTable;
class UserPrompts;

// The page file (設定_ページ.ini: one page name a line) and the slot file
// (設定_フォルダ.ini: a name line and a path line for each slot, ten slots a page) of
// the config folder. The slot file carries no page count: it is read against the
// pages already loaded, so the two are always written together when pages change.
class PageFiles {
    Q_DECLARE_TR_FUNCTIONS(vorn::PageFiles)

public:
    PageFiles(const QString& configFolder, UserPrompts& prompts);

    QString PageFilePath() const;
    QString SlotFilePath() const;

    // Reads up to 250 page names; PageCount must be 0 before. When fewer than 250
    // lines were read, each of the first ten entries whose name is empty is named
    // "<n>グループ".
    void LoadPages(PageTable& pages, const TextLinesReader& read = &ReadTextLines) const;

    // Fills the slots of the loaded pages in file order, as far as the file reaches;
    // the rest keep what they hold.
    void LoadSlots(const PageTable& pages, SlotTable& slots,
        const TextLinesReader& read = &ReadTextLines) const;

    // Rewrite the files from the tables. The slot file is always written with the
    // numbering file, and after a page change with the page file too, as one: each is
    // read against the others' page order, so either all are new or all stay as they
    // were. A failure is reported once.
    bool SavePages(const PageTable& pages) const;
    bool SaveSlots(const PageTable& pages, const SlotTable& slots, SettingsFiles& settings) const;
    bool SavePagesAndSlots(
        const PageTable& pages, const SlotTable& slots, SettingsFiles& settings) const;

private:
    SettingsText PageText(const PageTable& pages) const;
    SettingsText SlotText(const PageTable& pages, const SlotTable& slots) const;
    static SettingsText NumberingText(const SettingsFiles& settings);

    QString configFolder_;
    UserPrompts& prompts_;
};

} // namespace vorn
