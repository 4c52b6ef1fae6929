#pragma once

#include <QString>

#include <sys/types.h>

namespace vorn {

// Whether a file may be run as code with the user's rights: whether anyone but the
// user and the system's administrator could have put something else in its place.
struct FileTrust {
    enum class Verdict {
        Trusted,
        Missing, // it, or a folder on its way, is not there, or changed while looked at
        NotRegular, // it is not a regular file
        OpenToOthers, // another user can change it or a folder on its way
    };
    Verdict Is = Verdict::Missing;
    // The file with every link on its way resolved: what was checked, and so what is
    // to be loaded. Set when trusted.
    QString Resolved;
    // The highest file or folder on its way that others can change (OpenToOthers), and
    // whether it is a folder rather than the file itself.
    QString OpenPath;
    bool OpenIsFolder = false;
};

// A file is trusted when it and every folder from the root down to it (its links
// resolved first, and then each step taken by the descriptor of the folder above it,
// never by name again) belongs to root or to `user`, and nobody else may write to it:
// not other users, nor a group with anyone but its owner in it (the owner's private
// group, as user-private-group systems make, is the owner alone). A folder that others
// may write to counts only when it has the sticky bit, as /tmp has, which keeps them
// from renaming or removing what they do not own; what lies below must then pass
// again. This is the rule by which ssh and sudo trust the files they run or read.
FileTrust TrustFile(const QString& path, uid_t user);

} // namespace vorn
