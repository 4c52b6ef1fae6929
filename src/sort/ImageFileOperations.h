#pragma once

#include "core/FileWork.h"
#include "platform/FileOperations.h"

#include <QString>

namespace vorn {

struct OptionSettings;
class UserPrompts;

// Copies, moves and deletes picture files for the commands, refusing optical drives.
// Each operation returns true when the work was done; when it returns false it has
// already told the user why, once, and nothing on disk has changed.
//
// A destination ending in '/' is a folder (the file keeps its name in it); any other
// destination is the file's new full path.
class ImageFileOperations {
public:
    // Copies and moves run through `work` (here and now when it is null).
    ImageFileOperations(FileOperations& files, DriveTypes& drives, UserPrompts& prompts,
        const OptionSettings& options, FileWork* work = nullptr);

    // True when the drive (a mount point, or any path on it) is an optical drive.
    bool IsCdRomDrive(const QString& drive) const;

    // Copies without replacing anything, except the file `inTheWay` names when given:
    // the one the user chose to overwrite, which then goes as DelTrash says (to the
    // trash or for good), and only once the copy is complete. Copying from a disc is
    // allowed.
    bool CopyImageFile(const QString& source, const QString& destination,
        const std::optional<FileIdentity>& inTheWay = std::nullopt);

    // Moves without replacing anything but `inTheWay`, as for CopyImageFile; the
    // source drive is checked before the destination's.
    bool MoveImageFile(const QString& source, const QString& destination,
        const std::optional<FileIdentity>& inTheWay = std::nullopt);

    // Deletes to the trash (DelTrash 0) or for good (DelTrash 1), without a question.
    bool DeleteImageFile(const QString& path);

private:
    bool RefuseOptical(const QString& path, const QString& message);
    bool Report(const QString& failure, const QString& path, const FileOpResult& result);
    std::optional<Overwrite> OverwriteOf(const std::optional<FileIdentity>& inTheWay) const;

    FileOperations& files_;
    FileWorkHere here_;
    FileWork& work_;
    DriveTypes& drives_;
    UserPrompts& prompts_;
    const OptionSettings& options_;
};

// The user's words for why a file operation failed.
QString DescribeFileOpError(const FileOpResult& result);

} // namespace vorn
