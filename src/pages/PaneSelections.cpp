/*
 * Adds the outer rows only where they exist: page 5 of 10 gives 2, 7, 5, and a single page gives
 * just 0.
 */
#include "PaneSelections.h"

namespace vorn {

QList<int> FillPanesSelections(int currentPage, int pageCount)
{
    QList<int> rows;
    if (currentPage > 2)
        rows << currentPage - 3;
    if (currentPage < pageCount - 2)
        rows << currentPage + 2;
    rows << currentPage;
    return rows;
}

} // namespace vorn
