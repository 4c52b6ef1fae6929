#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace vorn {

// The outcome of writing files. `ok` says that the new contents stand in place of the
// old; `durable` that they were also flushed to the disk, so that a crash cannot take
// them back. A failure names the file it concerns and says why, in the words the
// operating system uses.
struct FileWriteResult {
    bool ok = false;
    bool durable = false;
    QString path;
    QString error;
    explicit operator bool() const { return ok; }
};

// One file to write, and its new contents.
struct FileContents {
    QString path;
    QByteArray bytes;
};

// The calls that publish written files, so that tests can make one of them fail.
struct PublishCalls {
    std::function<int(const char* from, const char* to)> rename;
    // False with errno set when the folder could not be flushed.
    std::function<bool(const QByteArray& folder)> syncFolder;

    static PublishCalls System();
};

// Replaces the file at `path` with `bytes` so that it holds either the old or the new
// contents whatever happens: a crash, a full disk or a read-only folder never leaves a
// truncated file. The bytes go to a new temporary file in the same folder, every write
// count is checked, the data is flushed to the disk, the temporary file is renamed
// over the old one and the folder is flushed. On failure the old file is untouched and
// the temporary file is removed. A symbolic link is written through: the file it
// points to gets the new contents, and the link stays.
//
// QSaveFile is not used: in Qt 6.4 a write that only partly fits on a full disk returns
// a short count without an error, commit() then installs the truncated file, and a
// failing fdatasync is ignored.
FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Replaces several files as one: afterwards they all hold their new contents, or all
// their old ones. Files that are read against each other (the page file and the slot
// file) must never be left one old and one new. Every new file is written and flushed
// before the first is published; should a later one then fail to go in, those already
// published are put back from a hard link to their old contents (a copy where the file
// system has no links).
FileWriteResult WriteFilesTogether(
    const QList<FileContents>& files, const PublishCalls& calls = PublishCalls::System());

} // namespace vorn
