#include "PageEditor.h"

#include "app/ProgramContext.h"

namespace vorn {

PageEditor::PageEditor(ProgramContext& context)
    : context_(context)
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
    context_.Pages.PageNames.at(std::size_t(context_.Pages.CurrentPage)) = inputPageName;
    context_.PageStore.SavePages(context_.Pages);
    context_.EditorResult = 1;
    Closed = true;
}

void PageEditor::RegistCancel_Click()
{
    context_.EditorResult = 0;
    Closed = true;
}

} // namespace vorn
