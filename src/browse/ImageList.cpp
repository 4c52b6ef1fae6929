#include "ImageList.h"

#include "platform/Paths.h"

#include <QDirIterator>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorn {

namespace {

// NTFS orders names by their upper-case forms, character by character.
QString OrderingKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

} // namespace

bool IsImageFile(const QString& name, bool pngPluginPresent)
{
    const QString ending = name.right(4).toLower();
    return ending == u".bmp" || ending == u".jpg" || ending == u".gif"
        || (pngPluginPresent && ending == u".png");
}

namespace {

bool ComesBefore(const QString& a, const QString& b)
{
    const int byKey = OrderingKey(a).compare(OrderingKey(b));
    return byKey != 0 ? byKey < 0 : a < b;
}

} // namespace

void InsertEntry(ImageList& list, const QString& name)
{
    const qsizetype existing = list.ImageNames.indexOf(name);
    if (existing >= 0) {
        list.CurrentIndex = int(existing) + 1;
        return;
    }
    const auto place = std::lower_bound(list.ImageNames.begin(), list.ImageNames.end(), name,
        [](const QString& entry, const QString& wanted) { return ComesBefore(entry, wanted); });
    const qsizetype at = place - list.ImageNames.begin();
    list.ImageNames.insert(at, name);
    list.CurrentIndex = int(at) + 1;
}

void ListImages(ImageList& list, bool pngPluginPresent)
{
    list.SourceFolder = WithTrailingSlash(list.SourceFolder);
    QStringList names;
    // Regular files only: opening a pipe or a device named like a picture would hang
    // the program until something wrote to it.
    QDirIterator entries(list.SourceFolder, QDir::Files | QDir::Hidden);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (!info.isDir() && IsImageFile(info.fileName(), pngPluginPresent))
            names.append(info.fileName());
    }

    std::vector<QString> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(OrderingKey(name));
    std::vector<qsizetype> order(std::size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int byKey = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
        return byKey != 0 ? byKey < 0 : names.at(a) < names.at(b);
    });

    list.ImageNames.clear();
    list.ImageNames.reserve(names.size());
    for (const qsizetype i : order)
        list.ImageNames.append(names.at(i));
}

std::optional<int> FindImageIndex(const ImageList& list, const QString& path)
{
    for (int i = 1; i <= list.ImageCount(); ++i) {
        if (list.ImagePath(i) == path)
            return i;
    }
    return std::nullopt;
}

void RemoveCurrentEntry(ImageList& list)
{
    const int current = list.CurrentIndex;
    const int count = list.ImageCount();
    if (current < 1 || current > count)
        return;
    list.ImageNames.removeAt(current - 1);
    if (list.ImageNames.isEmpty())
        list.CurrentIndex = 0;
    else if (current == count)
        list.CurrentIndex = 1;
}

} // namespace vorn
