#pragma once

#include <QString>

namespace vorn {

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
    Other,
};

struct FileOpResult {
    FileOpError error = FileOpError::None;
    QString detail; // the operating system's own words, when it had any

    bool ok() const { return error == FileOpError::None; }
    explicit operator bool() const { return ok(); }

    static FileOpResult Success() { return {}; }
    static FileOpResult FromErrno(int error);
};

// The changes the program makes to picture files. Every operation either completes or
// leaves the files as they were: a picture is never lost, and a target is never
// replaced unless replacing was asked for.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    // Copies `source` to the full path `target`, keeping its modification time and
    // permissions. With `replace`, an existing target is replaced in one step (the new
    // contents are complete on disk before the old file goes); without it an existing
    // target is a conflict.
    virtual FileOpResult CopyFile(const QString& source, const QString& target, bool replace) = 0;

    // Moves `source` to the full path `target`; an existing target is a conflict.
    // Across file systems the copy is complete and flushed before the source is
    // removed.
    virtual FileOpResult MoveFile(const QString& source, const QString& target) = 0;

    // Moves the file into the desktop's trash, where the file manager can restore it.
    virtual FileOpResult TrashFile(const QString& path) = 0;

    // Removes the file for good.
    virtual FileOpResult RemoveFile(const QString& path) = 0;
};

// Whether a path lies on an optical disc drive, which the program never writes to and
// never moves or deletes from.
class DriveTypes {
public:
    virtual ~DriveTypes() = default;
    virtual bool IsOpticalDrive(const QString& path) const = 0;
};

// The real file system: POSIX calls, and GIO's implementation of the freedesktop.org
// trash.
class SystemFileOperations final : public FileOperations {
public:
    FileOpResult CopyFile(const QString& source, const QString& target, bool replace) override;
    FileOpResult MoveFile(const QString& source, const QString& target) override;
    FileOpResult TrashFile(const QString& path) override;
    FileOpResult RemoveFile(const QString& path) override;
};

// Optical drives: the mount that holds the path (GetDriveName) has an iso9660 or udf
// file system, or its block device's SCSI type is 5 (CD/DVD). Asked afresh each time,
// since discs come and go.
class SystemDriveTypes final : public DriveTypes {
public:
    bool IsOpticalDrive(const QString& path) const override;
};

} // namespace vorn
