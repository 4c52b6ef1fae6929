#pragma once

namespace vorn {

class MainWindowView;
struct ProgramContext;

// Clears the mark of a picture just copied into a slot, and rebuilds the status line
// when there was one. Returns whether a mark was cleared.
bool ClearCopyMark(ProgramContext& context, MainWindowView& window);

} // namespace vorn
