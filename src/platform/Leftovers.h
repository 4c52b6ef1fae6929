#pragma once

#include <QRegularExpression>
#include <QString>

namespace vorn {

// Files the program itself leaves behind when it is killed part way through a copy or
// a save (power loss, SIGKILL): temporary copies beside a destination, and settings
// files on their way in. They are hidden, and nothing else would ever remove them.

// The temporary file of a copy into a destination folder.
const QRegularExpression& CopyLeftoverName();

// The temporary and kept files of a settings save (or of the undo journal's rewrite)
// in the config folder.
const QRegularExpression& SettingsLeftoverName();

// Removes the regular files in `folder` whose whole name matches `name` and that have
// not been written for a while (so another copy still under way is left alone).
// Anything else, of whatever name, stays.
void RemoveLeftovers(const QString& folder, const QRegularExpression& name);

} // namespace vorn
