#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// The pictures of the source folder, by file name. CurrentIndex counts from 1 and is
// 0 while the list is empty.
struct ImageList {
    QString SourceFolder; // ends in '/' once a folder has been opened
    QStringList ImageNames;
    int CurrentIndex = 0;

    int ImageCount() const { return static_cast<int>(ImageNames.size()); }
};

// Opens `folder` as the source folder, listing its pictures.
void OpenSourceFolder(ImageList& list, const QString& folder);

// Opens the folder of the picture at `path` with that picture current.
void OpenImageFile(ImageList& list, const QString& path);

} // namespace vorn
