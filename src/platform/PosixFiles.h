#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace vorn {

// Small POSIX helpers shared by the file writers, in the file system's encoding.

// Closes a descriptor whatever happens to the rest of the function.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value)
        : fd(value)
    {
    }
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Hands the descriptor over; this one then closes nothing.
    int Release()
    {
        const int value = fd;
        fd = -1;
        return value;
    }
};

// Writes every byte, going on after short writes and interruptions; false with errno
// set on failure (ENOSPC when the disk takes no more).
bool WriteAll(int fd, const char* data, std::size_t size);

// Flushes a folder so that a new or renamed name in it survives a crash. False with
// errno set when the flush failed; a file system that cannot flush folders (EINVAL)
// counts as flushed.
bool SyncFolder(const QByteArray& folder);

// What a path is, asked of the file system with the path's exact bytes (links are
// followed): 0 when nothing is there.
enum class PathKind { None, File, Folder, Other };
PathKind KindOfPath(const QString& path);

// Reads a whole regular file into `buffer`, whose memory is kept for the next file;
// the number of bytes read, or -1. A file that shrinks while it is read is read short.
qint64 ReadWholeFile(const QString& path, QByteArray& buffer);

// The names in a folder, each as DecodeFileName gives it; none when it cannot be read.
QStringList FolderEntries(const QString& folder);

// Removes a file by its exact name; false with errno set when that failed.
bool RemoveFile(const QString& path);

// The first `size` bytes of a file (fewer when it is shorter; none when it cannot be
// read).
QByteArray ReadFileHead(const QString& path, qint64 size);

} // namespace vorn
