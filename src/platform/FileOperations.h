#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <atomic>
#include <optional>

namespace vorn {

class CopyLedger;

// What went wrong in a file operation; the user interface alone decides how to word it.
enum class FileOpError {
    None,
    SourceMissing, // the file to copy, move or delete is not there
    FolderMissing, // the destination folder is not there
    TargetExists, // a file of the target name appeared
    AccessDenied,
    DiskFull,
    ReadOnlyDrive,
    TrashUnavailable, // no trash can take the file on its drive
    TargetChanged, // another file took the place of the one chosen to be overwritten
    TargetReadOnly, // the file chosen to be overwritten has no write permission
    SourceChanged, // the source changed while it was copied across drives; both kept
    NotInTrash, // what was put in the trash is no longer there
    TrashedFileChanged, // a different file is in the trash where the trashed one was
    Cancelled, // the user called a long copy off; nothing changed
    Other,
};

// Which file a path named at one moment, so that an operation can tell whether the
// file there now is still that one.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at `path`, or nothing when there is none.
std::optional<FileIdentity> IdentifyFile(const QString& path);

// A file as written: which file it is, its length and its modification time, so that
// the program can tell later whether the file there is still the one it wrote.
struct FileStamp {
    FileIdentity identity;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampFile(const QString& path);

// A file the program put in the trash: where it is there (in a trash folder's files/)
// and what it was as it went in. Undo takes back that very file and no other.
struct TrashedItem {
    QString file;
    FileStamp stamp;
    bool operator==(const TrashedItem&) const = default;
};

struct FileOpResult {
    FileOpError error = FileOpError::None;
    QString detail; // the operating system's own words, when it had any
    // Done, but a folder could not be flushed afterwards, so a crash could still take
    // the change back; `detail` says why.
    bool unflushed = false;
    // What the operation put in the trash (the deleted file, or the file an overwrite
    // sent there), when it could be found there afterwards.
    std::optional<TrashedItem> trashed = std::nullopt;

    bool ok() const { return error == FileOpError::None; }
    explicit operator bool() const { return ok(); }

    static FileOpResult Success() { return {}; }
    static FileOpResult FromErrno(int error);
};

// A file in the way that the user chose to overwrite, and where it goes: to the trash
// or for good. Only that very file is ever replaced.
struct Overwrite {
    FileIdentity inTheWay;
    bool toTrash = true;
};

// The changes the program makes to picture files. Every operation either completes or
// leaves the files as they were: a picture is never lost, and a target is never
// replaced unless replacing was asked for.
// How far a copy has got, for the window to show while a worker copies; setting
// Cancel makes the copy stop, remove what it wrote and fail with Cancelled.
struct CopyProgress {
    std::atomic<qint64> Done { 0 };
    std::atomic<qint64> Total { 0 };
    std::atomic<bool> Cancel { false };
};

class FileOperations {
public:
    virtual ~FileOperations() = default;

    // Copies `source` to the full path `target`, keeping its modification time and
    // permissions (never setuid or setgid). The copy is complete and flushed before it
    // takes the target's name. An existing target is a conflict, unless it is the file
    // `overwrite` names: that one goes (to the trash, or replaced in one step) only
    // once the new contents are on disk.
    virtual FileOpResult CopyFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite = std::nullopt, CopyProgress* progress = nullptr)
        = 0;

    // Moves `source` to the full path `target`; an existing target is a conflict
    // unless `overwrite` names it, as for CopyFile. Across file systems the copy is
    // complete and flushed before the source is removed, and the source is removed
    // only while it is still the file that was copied.
    virtual FileOpResult MoveFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite = std::nullopt, CopyProgress* progress = nullptr)
        = 0;

    // Moves the file into the desktop's trash, where the file manager can restore it.
    virtual FileOpResult TrashFile(const QString& path) = 0;

    // Removes the file for good.
    virtual FileOpResult RemoveFile(const QString& path) = 0;

    // Puts the trashed `item` back at `originalPath`, without replacing anything now
    // there: only while it is still the file that went in, a regular file in one of
    // the trash folders for that path.
    virtual FileOpResult RestoreFromTrash(const QString& originalPath, const TrashedItem& item) = 0;

    // Removes the trashed `item`, and its info file, for good: only while it is still the
    // file that went in from `originalPath`, as for RestoreFromTrash. A file in the way
    // that a shot replaces for good waits in the trash until every file of the shot has
    // gone, so that it can still come back should one of them fail.
    virtual FileOpResult PurgeFromTrash(const QString& originalPath, const TrashedItem& item) = 0;
};

// Whether a path lies on an optical disc drive, which the program never writes to and
// never moves or deletes from.
class DriveTypes {
public:
    virtual ~DriveTypes() = default;
    virtual bool IsOpticalDrive(const QString& path) const = 0;
};

// Whether the file in the way at `target` may be overwritten as `overwrite` says: it is
// still the file the user chose, and it has write permission. Success also when no file
// is there any more. An operation on several files asks first for each of them, since
// a file removed for good cannot be brought back once a later one fails.
FileOpResult CheckOverwrite(const QString& target, const Overwrite& overwrite);

// The real file system: POSIX calls, and GIO's implementation of the freedesktop.org
// trash. The first copy into a folder in a run first removes what copies killed part
// way left there.
class SystemFileOperations final : public FileOperations {
public:
    FileOpResult CopyFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite = std::nullopt,
        CopyProgress* progress = nullptr) override;
    FileOpResult MoveFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite = std::nullopt,
        CopyProgress* progress = nullptr) override;
    FileOpResult TrashFile(const QString& path) override;
    FileOpResult RemoveFile(const QString& path) override;
    FileOpResult RestoreFromTrash(const QString& originalPath, const TrashedItem& item) override;
    FileOpResult PurgeFromTrash(const QString& originalPath, const TrashedItem& item) override;

    // Names every temporary copy in `ledger` (which outlives this) while it exists.
    void UseCopyLedger(CopyLedger* ledger) { ledger_ = ledger; }

private:
    void CleanFolderOnce(const QString& target);

    QSet<QString> cleanedFolders_;
    CopyLedger* ledger_ = nullptr;
};

// Optical drives: the mount that holds the path (GetDriveName) has an iso9660 or udf
// file system, or its block device's SCSI type is 5 (CD/DVD). Asked afresh each time,
// since discs come and go.
class SystemDriveTypes final : public DriveTypes {
public:
    bool IsOpticalDrive(const QString& path) const override;
};

} // namespace vorn
