#pragma once

#include <QByteArray>
#include <QString>

namespace vorn {

// What GIO said to a move to the trash.
struct GioTrashOutcome {
    bool trashed = false;
    bool ioError = false; // `code` is one of GIO's G_IO_ERROR codes
    int code = 0;
    QString message;
};

// Moves files to the trash through GIO, which follows the trash specification (the
// home trash, or the volume's own, with the info file written before the move).
//
// GIO is loaded the first time it is needed, not with the program: its libraries cost
// every start-up a few milliseconds that only a delete needs. PreloadGioTrash loads it
// ahead, on whichever thread calls it.
GioTrashOutcome MoveToTrashWithGio(const QByteArray& path);

// Loads GIO now, once; true when it is there. Safe from any thread.
bool PreloadGioTrash();

} // namespace vorn
