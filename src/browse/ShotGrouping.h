#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace vorn {

// A folder's entries as the user steps through them: the pictures in name order and,
// for an entry that stands for a whole shot, the other files of that shot.
struct ListedPictures {
    QStringList Names;
    QHash<QString, QStringList> Companions; // by entry name; entries without any are absent
};

// What a camera writes for one shot shares a base name (the name up to its last dot,
// compared as the file system stores it): a RAW file, a JPEG or HEIC, or both, and the
// files that other programs keep beside them (ratings and edits in .xmp, .pp3 and .dop,
// an iPhone's .aae, a camera's .thm, and the Live Photo .mov of a HEIC).
enum class ShotRole {
    Raw,
    JpegOrHeic,
    Sidecar,
    LiveMovie,
    None,
};
ShotRole RoleOfName(const QString& name);

// Whether a name can belong to a shot, tested on its bytes while a folder is listed.
bool MayBelongToShot(const char* name, std::size_t length);

// Groups a folder's names, in name order, into entries. `pictures` are the names the
// program can show, `others` the names that can belong to a shot without being shown
// (a RAW file without its decoder, a sidecar). `linked` names are symbolic links: they
// are never moved along with another file, so they stay entries of their own, or
// nothing.
//
// A shot is one RAW file, one JPEG or HEIC, or both; its entry is the JPEG or HEIC when
// the program shows it (it decodes fastest), else the RAW. Its companions are the
// other of the two and the sidecars named for the base name or for a member's full
// name ("IMG_0001.CR2.xmp"), with the .mov of a HEIC. A base name with two RAW files or
// two JPEGs is no shot: each picture is an entry of its own, as is any other picture
// (a PNG beside a JPEG of the same name), each with the sidecars named for its full
// name. A sidecar without its picture is listed nowhere.
ListedPictures GroupIntoShots(
    const QStringList& pictures, const QStringList& others, const QSet<QString>& linked);

// What follows the shot's base name in a member's name: ".CR2", ".CR2.xmp". A member
// keeps it when the shot is renamed, so every file stays recognisably part of it.
QString ShotSuffix(const QString& entry, const QString& member);

// The suffixes of the entry and of each companion, the entry's first.
QStringList ShotSuffixes(const QString& entry, const QStringList& companions);

// What else the shot holds, as the user reads it: "+CR2 +xmp".
QString CompanionSummary(const QString& entry, const QStringList& companions);

// The entry and what else the shot holds, as the user reads names (ShownFileName), for
// the status line: "IMG_0001.JPG +CR2 +xmp".
QString ShotSummary(const QString& entry, const QStringList& companions);

} // namespace vorn
