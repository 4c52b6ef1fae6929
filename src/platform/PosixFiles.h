#pragma once

#include <QByteArray>

#include <cstddef>

namespace vorn {

// Small POSIX helpers shared by the file writers, in the file system's encoding.

// Writes every byte, going on after short writes and interruptions; false with errno
// set on failure (ENOSPC when the disk takes no more).
bool WriteAll(int fd, const char* data, std::size_t size);

// Flushes a folder so that a new or renamed name in it survives a crash. False with
// errno set when the flush failed; a file system that cannot flush folders (EINVAL)
// counts as flushed.
bool SyncFolder(const QByteArray& folder);

} // namespace vorn
