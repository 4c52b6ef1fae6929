#pragma once

#include "platform/FileOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorn {

class BegunShots;

// One file of a shot as it is sent: where it is, where it goes (unused for a delete),
// and the file there that the user chose to overwrite.
struct ShotFile {
    QString source;
    QString target;
    std::optional<Overwrite> overwrite;
};

enum class ShotAction { Move, Copy, Trash, Remove };

// How sending a shot ended.
struct ShotOutcome {
    // Per file, in the order given: ok for a file that is at its target now (or in the
    // trash), with what the operation put in the trash.
    QList<FileOpResult> results;
    int failed = -1; // the file that could not go, or -1 when all went
    FileOpResult failure; // why it could not
    QStringList stranded; // files that went before it and could not come back
    // The shot's record, still on the disk for the caller to end once it has journalled
    // what went (ShotKeeping); empty when there is none left.
    QString record;

    bool ok() const { return failed < 0; }
    bool AnyWent() const;
};

// What keeps a shot whole across a kill: the record of its plan (BegunShots), on the
// disk before the first file goes, and the journal line that takes over from it.
// `journal` runs on the thread that sends the shot, right after its last file (or after
// what went came back as far as it could) and before the record goes; without it the
// record stays for the caller to end (ShotOutcome::record) once it has journalled.
struct ShotKeeping {
    BegunShots* records = nullptr;
    std::function<void(const ShotOutcome&)> journal;
};

// Moves, copies or deletes every file of a shot, or none: when one file cannot go, the
// ones that went before it come back (a move goes back, a copy is removed, a trashed
// file is restored, and a file that was overwritten comes back from the trash). Files
// that overwrite another go last, so that a failure rarely has one to bring back, and
// every file in the way is checked first to be one that may be replaced (CheckOverwrite),
// since one replaced for good cannot come back. For the same reason only the file that
// goes last replaces its file in the way for good; the others put theirs in the trash
// and remove it from there once every file has gone (where no trash takes it, the shot
// goes nowhere).
// Deleting for good cannot be taken back: every file is checked to be there first,
// and the picture itself (the first file) goes first. Every file must be there, as a
// regular file, before any goes: its stamp is part of the record.
ShotOutcome SendShot(FileOperations& files, ShotAction action, const QList<ShotFile>& shot,
    CopyProgress* progress, const ShotKeeping& keeping = {});

} // namespace vorn
