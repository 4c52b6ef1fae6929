#pragma once

#include <QStandardPaths>
#include <QString>

namespace vorn {

// Path questions the whole program asks. On Linux a "hidden" entry is one whose name
// starts with '.', and "system" entries are those that are neither regular files nor
// folders (sockets, pipes, devices, broken links).

// True when a regular file or a folder of that name exists, hidden ones included.
bool PathExists(const QString& path);

// True for a regular file that is not hidden: what the program treats as a file the
// user can open.
bool IsOrdinaryFile(const QString& path);

// True when a folder of that name exists, hidden or not.
bool IsFolder(const QString& path);

// The path with exactly one '/' at its end added when it has none.
QString WithTrailingSlash(const QString& path);

// One of the user's own folders as xdg-user-dirs names it (pictures, documents),
// ending in '/'; empty text when that folder does not exist, or is the home folder
// itself, which is how xdg-user-dirs turns one off.
QString ExistingUserFolder(QStandardPaths::StandardLocation location);

// The user's pictures folder, ending in '/'.
QString PicturesFolder();

// The user's desktop folder, ending in '/'.
QString DesktopFolder();

} // namespace vorn
