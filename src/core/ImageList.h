#pragma once

#include <QHash>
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
    // The other files of the shot an entry stands for (its RAW, its sidecars), by the
    // entry's name; an entry that is a file alone has none here.
    QHash<QString, QStringList> Companions;
    int CurrentIndex = 0;

    int ImageCount() const { return static_cast<int>(ImageNames.size()); }
    // The name at a 1-based index.
    const QString& ImageName(int index) const { return ImageNames.at(index - 1); }
    QString ImagePath(int index) const { return SourceFolder + ImageName(index); }
    QStringList CompanionNames(int index) const { return Companions.value(ImageName(index)); }
};

// Names are ordered as Windows file systems order them: by their upper-case forms,
// character by character, ties broken by the exact names.
QString NameOrderKey(const QString& name);
bool ComesBefore(const QString& a, const QString& b);

// The 1-based index of the entry whose full path is `path`, compared exactly.
std::optional<int> FindImageIndex(const ImageList& list, const QString& path);

// The same, for `path` or any file of the shot an entry stands for.
std::optional<int> FindEntryHolding(const ImageList& list, const QString& path);

// Puts `name` back into the list at its place in name order, with the other files of
// its shot, and makes it current (a picture that came back); an entry of that name
// already there just becomes current.
void InsertEntry(ImageList& list, const QString& name, const QStringList& companions = {});

// Takes the current entry out: the entry after it becomes current, or the first one
// when the last was removed, or none when the list is now empty.
void RemoveCurrentEntry(ImageList& list);

// Takes the entry `name` out (a picture that went elsewhere): the current picture
// stays current, and when it was the one taken out, RemoveCurrentEntry says which
// becomes current. False when no entry has that name.
bool RemoveEntry(ImageList& list, const QString& name);

} // namespace vorn
