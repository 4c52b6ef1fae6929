#include "ImageList.h"

#include <algorithm>

namespace vorn {

// NTFS orders names by their upper-case forms, character by character.
QString NameOrderKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

bool ComesBefore(const QString& a, const QString& b)
{
    const int byKey = NameOrderKey(a).compare(NameOrderKey(b));
    return byKey != 0 ? byKey < 0 : a < b;
}

void InsertEntry(ImageList& list, const QString& name, const QStringList& companions)
{
    const qsizetype existing = list.ImageNames.indexOf(name);
    if (existing >= 0) {
        list.CurrentIndex = int(existing) + 1;
        return;
    }
    if (!companions.isEmpty())
        list.Companions.insert(name, companions);
    const auto place = std::lower_bound(list.ImageNames.begin(), list.ImageNames.end(), name,
        [](const QString& entry, const QString& wanted) { return ComesBefore(entry, wanted); });
    const qsizetype at = place - list.ImageNames.begin();
    list.ImageNames.insert(at, name);
    list.CurrentIndex = int(at) + 1;
}

std::optional<int> FindImageIndex(const ImageList& list, const QString& path)
{
    for (int i = 1; i <= list.ImageCount(); ++i) {
        if (list.ImagePath(i) == path)
            return i;
    }
    return std::nullopt;
}

std::optional<int> FindEntryHolding(const ImageList& list, const QString& path)
{
    if (const std::optional<int> entry = FindImageIndex(list, path))
        return entry;
    if (!path.startsWith(list.SourceFolder))
        return std::nullopt;
    const QString name = path.mid(list.SourceFolder.size());
    for (auto shot = list.Companions.cbegin(); shot != list.Companions.cend(); ++shot) {
        if (shot->contains(name))
            return FindImageIndex(list, list.SourceFolder + shot.key());
    }
    return std::nullopt;
}

bool RemoveEntry(ImageList& list, const QString& name)
{
    const qsizetype at = list.ImageNames.indexOf(name);
    if (at < 0)
        return false;
    if (int(at) + 1 == list.CurrentIndex) {
        RemoveCurrentEntry(list);
        return true;
    }
    list.ImageNames.removeAt(at);
    list.Companions.remove(name);
    if (int(at) + 1 < list.CurrentIndex)
        --list.CurrentIndex;
    return true;
}

void RemoveCurrentEntry(ImageList& list)
{
    const int current = list.CurrentIndex;
    const int count = list.ImageCount();
    if (current < 1 || current > count)
        return;
    list.Companions.remove(list.ImageNames.takeAt(current - 1));
    if (list.ImageNames.isEmpty())
        list.CurrentIndex = 0;
    else if (current == count)
        list.CurrentIndex = 1;
}

} // namespace vorn
