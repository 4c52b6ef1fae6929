#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorn {

// The pictures of the source folder, by file name as it is on disk (Linux names are
// case-sensitive, so a name keeps its case or the file could not be reached).
// CurrentIndex counts from 1 and is 0 exactly while the list is empty.
struct ImageList {
    QString SourceFolder; // ends in '/' once a folder has been opened
    QStringList ImageNames;
    int CurrentIndex = 0;

    int ImageCount() const { return static_cast<int>(ImageNames.size()); }
    // The name at a 1-based index.
    const QString& ImageName(int index) const { return ImageNames.at(index - 1); }
    QString ImagePath(int index) const { return SourceFolder + ImageName(index); }
};

// True when the name ends in ".bmp", ".jpg" or ".gif", or ".png" with the plug-in
// present, in any letter case. Only the name is looked at.
bool IsImageFile(const QString& name, bool pngPluginPresent);

// Lists the pictures of SourceFolder (adding its '/' when missing), hidden ones
// included and subfolders left out, ordered by name as Windows file systems order
// them: without regard to case, ties broken by the exact names. CurrentIndex stays.
void ListImages(ImageList& list, bool pngPluginPresent);

// The 1-based index of the entry whose full path is `path`, compared exactly.
std::optional<int> FindImageIndex(const ImageList& list, const QString& path);

// Puts `name` back into the list at its place in name order and makes it current
// (a picture that came back); an entry of that name already there just becomes
// current.
void InsertEntry(ImageList& list, const QString& name);

// Takes the current entry out: the entry after it becomes current, or the first one
// when the last was removed, or none when the list is now empty.
void RemoveCurrentEntry(ImageList& list);

} // namespace vorn
