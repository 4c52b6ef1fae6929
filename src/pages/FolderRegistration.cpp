/*
 * Turns a folder dropped on a slot row into that slot's contents: DroppedFolder decides whether
 * the drop counts, then RegisterDroppedFolder overwrites the slot and saves.
 */
#include "FolderRegistration.h"

#include "PageFiles.h"
#include "core/ProgramContext.h"
#include "platform/Paths.h"
#include "settings/SettingsFiles.h"

#include <QMimeData>
#include <QUrl>

namespace vorn {

QString LastPathComponent(QString& path)
{
    // Taken before the '/' goes on, since afterwards an empty path could not be told from the
    // root.
    const bool empty = path.isEmpty();
    if (!path.endsWith(u'/'))
        path += u'/';
    if (empty)
        return {};
    if (path == u"/")
        return path;
    const qsizetype last = path.size() - 1;
    // The search starts before the closing '/': in "/a/Cats/" last is 7 and separator 2, giving
    // the 4 characters from 3. With no earlier '/', separator is -1 and the whole name is taken.
    const qsizetype separator = path.lastIndexOf(u'/', last - 1);
    return path.mid(separator + 1, last - separator - 1);
}

std::optional<QString> DroppedFolder(const QMimeData& data)
{
    if (!data.hasUrls() || data.urls().isEmpty() || !data.urls().first().isLocalFile())
        return std::nullopt;
    const QString folder = data.urls().first().toLocalFile();
    return IsFolder(folder) ? std::optional<QString>(folder) : std::nullopt;
}

void RegisterDroppedFolder(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
    int slot, QString folder)
{
    DestinationSlot& target = context.Slots.Slot(context.Pages.CurrentPage, slot);
    // Must come before FolderPath is set, because this call is what appends the '/' to folder.
    target.FolderName = LastPathComponent(folder);
    target.FolderPath = folder;
    target.NextNum = context.Options.owSeqStart;
    target.NumName.clear();
    target.EnableNum = 0;
    pageStore.SaveSlots(context.Pages, context.Slots, settings);
}

} // namespace vorn
