/*
 * Edits a copy of the current page's name, filled by Form_Load, so cancelling leaves the table
 * untouched; EditorResult becomes 1 only on registering.
 */
#include "PageEditor.h"

#include "PageFiles.h"
#include "core/ProgramContext.h"

namespace vorn {

PageEditor::PageEditor(ProgramContext& context, PageFiles& pageStore)
    : context_(context)
    , pageStore_(pageStore)
{
}

void PageEditor::Form_Load()
{
    inputPageName = context_.Pages.PageNames.at(std::size_t(context_.Pages.CurrentPage));
    context_.EditorResult = 0;
    Closed = false;
}

void PageEditor::Regist_Click()
{
    // CurrentPage is read again here, so it must not change while the editor is open.
    context_.Pages.PageNames.at(std::size_t(context_.Pages.CurrentPage)) = inputPageName;
    pageStore_.SavePages(context_.Pages);
    context_.EditorResult = 1;
    Closed = true;
}

void PageEditor::RegistCancel_Click()
{
    context_.EditorResult = 0;
    Closed = true;
}

} // namespace vorn
