#pragma once

namespace vorn {

class MainWindowView;
struct ProgramContext;

// Makes `page` current, by key, mouse or page button alike. Every page change clears
// the copy mark, so a copy into slot 2 of one page never blocks a copy into slot 2 of
// another; the status line is rebuilt when that cleared a mark.
void SelectPage(ProgramContext& context, MainWindowView& window, int page);

} // namespace vorn
