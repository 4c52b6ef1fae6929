#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vorn {

// The trash folders that may hold a file trashed from `path`, as the freedesktop.org
// trash specification allows them, each a folder holding files/ and info/:
//  - the user's own ($XDG_DATA_HOME/Trash), for files on its volume;
//  - $top/.Trash/$uid, only when $top/.Trash is a real folder (not a link) with the
//    sticky bit, and $uid a real folder the user owns;
//  - $top/.Trash-$uid, a real folder the user owns.
// One that fails those checks may have been planted by another user of a shared volume
// and is never looked into.
QStringList TrashFoldersFor(const QString& path);

// The item the file `before` (stamped just before it was trashed from `path`) became
// in a trash: found by its device and inode among the trash folders for `path`, and
// still of the same size and modification time. Nothing when it is not there.
std::optional<TrashedItem> FindTrashedItem(const QString& path, const FileStamp& before);

// Whether `item` lies in one of the trash folders for `originalPath` (directly under
// its files/, by name alone), and so may be restored there.
bool IsTrashedFrom(const TrashedItem& item, const QString& originalPath);

// The info file that goes with the trashed file `item`.
QString InfoFileOf(const TrashedItem& item);

} // namespace vorn
