#pragma once

#include <QString>

namespace vorn {

// The file an installation puts beside the program. Its presence tells an installed
// program, whose folder belongs to the system, from one run where it was built or
// unpacked, whose folder is the user's own.
QString InstalledMarkerName();

// Where the settings files live. An installed program keeps them in the user's own
// configuration folder, whoever the user is: root can write into the system's
// folders, but settings there would outlive the package and be shared by every user.
// Otherwise they live in the "config" folder beside the program, unless that cannot be
// created or written. The result ends in '/'.
QString ResolveConfigFolder(const QString& baseFolder);

} // namespace vorn
