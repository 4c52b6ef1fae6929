#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vorn {

// Questions about paths and files that the program asks of the file system.

// Everything before the path's last '/', without a trailing '/'; "/" for a file
// directly in the root folder.
QString GetParentFolderName(const QString& path);

// The mount point of the file system that holds `path` (taken at the nearest
// existing folder above it, so a path that does not exist yet has one too). Asked
// afresh every time: discs are ejected and drives mounted while the program runs.
QString GetDriveName(const QString& path);

// Makes the folder at `path` (absolute) and every missing folder above it, by the
// path's exact bytes; empty text when the folder is there afterwards, else why not.
QString MakeFolderPath(const QString& path);

// True when a regular file (not a folder) is at `path`.
bool FileExists(const QString& path);

// A file name's extension is the text after its last dot, its base name the text
// before it; a name without a dot is all base name.
QString GetBaseName(const QString& name);
QString GetExtensionName(const QString& name);

// True when `name` names an entry of the folder it is put in, and nothing else: not
// empty, not "." or "..", and without '/' or NUL, which would lead out of the folder
// or cut the name short.
bool IsNameWithinFolder(const QString& name);

// True when both paths lead to one and the same file (through links, "..", another
// spelling of the folder); false when either does not exist.
bool IsSameFile(const QString& a, const QString& b);

// A file's length in bytes and its last modification.
struct FileFacts {
    qint64 Size = 0;
    QDateTime DateLastModified;
};
std::optional<FileFacts> GetFile(const QString& path);

} // namespace vorn
