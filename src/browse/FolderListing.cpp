#include "FolderListing.h"

#include "core/ImageList.h"
#include "platform/Paths.h"

#include <QDirIterator>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorn {

bool IsImageFile(const QString& name, bool pngPluginPresent)
{
    const QString ending = name.right(4).toLower();
    return ending == u".bmp" || ending == u".jpg" || ending == u".gif"
        || (pngPluginPresent && ending == u".png");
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
        keys.push_back(NameOrderKey(name));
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

} // namespace vorn
