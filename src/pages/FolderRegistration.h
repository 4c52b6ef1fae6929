#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace vorn {

struct ProgramContext;
class PageFiles;
class SettingsFiles;

// A folder path's last component, as a slot's name: "/home/me/Pics/Cats" gives
// "Cats" and "/media/cdrom/" gives "cdrom". A '/' is appended to the caller's path
// when it has none. The root "/" gives "/" itself; an empty path gives empty text.
QString LastPathComponent(QString& path);

// The folder a drop on a slot row would register: the first dropped item, when it is
// a local folder.
std::optional<QString> DroppedFolder(const QMimeData& data);

// Registers a dropped folder in a slot of the current page: its last component as the
// name, its path ending in '/', numbering off with the next number at the option's
// start. Saves the slot file. Anything the slot held goes, without a question.
void RegisterDroppedFolder(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
    int slot, QString folder);

} // namespace vorn
