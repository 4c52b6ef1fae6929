#pragma once

#include <QCoreApplication>

namespace vorn {

class MainWindowView;
struct ProgramContext;
class PageFiles;
class SettingsFiles;

// The four buttons under the page list: add a page after the current one, delete the
// current page, move it up or down. Each saves both files and gives the focus back to
// the page list. Adding and deleting change which page is current, and like every page
// change they clear the copy mark; moving keeps the same page current.
class PageButtons {
    Q_DECLARE_TR_FUNCTIONS(vorn::PageButtons)

public:
    PageButtons(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
        MainWindowView& window);

    void comAddPage_Click();
    void comDelPage_Click();
    void comSwapUp_Click();
    void comSwapDown_Click();

private:
    void Save();

    ProgramContext& context_;
    PageFiles& pageStore_;
    SettingsFiles& settings_;
    MainWindowView& window_;
};

} // namespace vorn
