#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace vorn {

class BegunShots;
class FileOperations;
class UndoHistory;

// Settles at start-up each shot a killed run left half-way, by its record (BegunShots),
// so that every shot is wholly at its source or wholly at its destination again, and
// journalled, so that Ctrl+Z can take it back:
//  - a move or copy whose picture had gone is finished (the files still at their source
//    go as planned), one whose picture had not is taken back; a delete whose picture
//    had gone is finished, one whose had not only lets its record go;
//  - an undo is finished, and the operation it took back leaves the journal.
// Every file is known by its stamp: a source only while it is the very file the plan
// found, a copy only when its length and time are the source's and, while the source
// is still there, its bytes too; a file in the way only by its identity, and from the
// trash only the item the trash holds of it. Nothing the plan does not name is ever
// replaced. A record that cannot be settled so (a file changed or gone meanwhile, one
// that does not read) stays for the next start, and the user is told once which file
// is where.
//
// Runs before any key acts, on any thread, after the journal was read (its newest
// entry tells an undo that was journalled from one that was not) and after the copy
// ledger's sweep (a copy killed part way left a temporary that the ledger removes; the
// recovery makes its own copy anew).
class ShotRecovery {
    Q_DECLARE_TR_FUNCTIONS(vorn::ShotRecovery)

public:
    ShotRecovery(BegunShots& records, FileOperations& files, UndoHistory& journal);

    // Settles every record left; what the user is to be told, or empty.
    QString Run();

private:
    BegunShots& records_;
    FileOperations& files_;
    UndoHistory& journal_;
};

} // namespace vorn
