#pragma once

#include <QList>

namespace vorn {

// The pages whose rows start-up selects, in order, so that the current page shows with
// (as far as the pane's height allows) the three pages above it and the two below: a
// list scrolls each selected row into view, and the last one selected is current.
QList<int> FillPanesSelections(int currentPage, int pageCount);

} // namespace vorn
