#pragma once

#include <QString>

namespace vorn {

struct ProgramContext;
class PageFiles;

// Renames the current page ("ページ設定"). The name is stored exactly as typed,
// blanks and empty text included, and only the page file is saved.
class PageEditor {
public:
    PageEditor(ProgramContext& context, PageFiles& pageStore);

    // Loads the current page's name; EditorResult becomes 0.
    void Form_Load();
    void Regist_Click();
    void RegistCancel_Click();

    QString inputPageName;
    bool Closed = false;

private:
    ProgramContext& context_;
    PageFiles& pageStore_;
};

} // namespace vorn
