#pragma once

#include <QByteArray>
#include <QString>

namespace vorn {

// The outcome of writing a file; `error` says why a write failed, in the words the
// operating system uses.
struct FileWriteResult {
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

// Replaces the file at `path` with `bytes` so that it holds either the old or the new
// contents whatever happens: a crash, a full disk or a read-only folder never leaves a
// truncated file. The bytes go to a new temporary file in the same folder, every write
// count is checked, the data is flushed to the disk, the temporary file is renamed
// over the old one and the folder is flushed. On failure the old file is untouched and
// the temporary file is removed.
//
// QSaveFile is not used: in Qt 6.4 a write that only partly fits on a full disk returns
// a short count without an error, commit() then installs the truncated file, and a
// failing fdatasync is ignored.
FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace vorn
