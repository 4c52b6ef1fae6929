// Any undo journal, read back as at start-up. What it offers must be what the undo
// command can act on, and must survive being written again: each entry offered is
// recorded into a journal of its own and read back the same, and once every entry
// has been let go, a restart offers none of them again.
#include "FuzzSupport.h"
#include "core/PageTable.h"
#include "sort/UndoHistory.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool SameEntry(const vorn::UndoEntry& a, const vorn::UndoEntry& b)
{
    return a.kind == b.kind && a.from == b.from && a.to == b.to && a.when == b.when
        && a.written == b.written && a.overwritten == b.overwritten && a.page == b.page
        && a.slot == b.slot && a.number == b.number;
}

// Newest first; the history is left empty, and its journal says so.
std::vector<vorn::UndoEntry> LetAllGo(vorn::UndoHistory& history)
{
    std::vector<vorn::UndoEntry> entries;
    while (!history.IsEmpty()) {
        entries.push_back(history.Newest());
        history.Newest().Describe();
        history.DropNewest();
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString journal = vorn::fuzz::ScratchFolder() + QStringLiteral("元に戻す.journal");
    static const QString copy = vorn::fuzz::ScratchFolder() + QStringLiteral("copy.journal");
    if (!vorn::fuzz::WriteScratchFile(journal, data, size))
        return 0;
    vorn::UndoHistory history(journal);
    history.Load();
    const std::vector<vorn::UndoEntry> offered = LetAllGo(history);
    Check(offered.size() <= std::size_t(vorn::UndoHistory::kKept));
    for (const vorn::UndoEntry& entry : offered) {
        Check(!entry.from.isEmpty());
        // A numbered transfer names a slot that exists, and a number it can give back.
        if (entry.page != -1)
            Check(entry.page >= 0 && entry.page < vorn::PageEntries && entry.slot >= 0
                && entry.slot < vorn::SlotsPerPage && entry.number < INT_MAX);
    }

    QFile::remove(copy);
    vorn::UndoHistory rewritten(copy);
    for (auto it = offered.rbegin(); it != offered.rend(); ++it)
        rewritten.Record(*it);
    vorn::UndoHistory reread(copy);
    reread.Load();
    const std::vector<vorn::UndoEntry> again = LetAllGo(reread);
    Check(std::equal(again.begin(), again.end(), offered.begin(), offered.end(), SameEntry));

    vorn::UndoHistory restarted(journal);
    restarted.Load();
    Check(restarted.IsEmpty());
    return 0;
}
