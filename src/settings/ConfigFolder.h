#pragma once

#include <QString>

namespace vorn {

// Where the settings files live: the "config" folder beside the program, or, when that
// cannot be created or written (an installed copy in a read-only folder), the user's
// own configuration folder. The result ends in '/'.
QString ResolveConfigFolder(const QString& baseFolder);

} // namespace vorn
