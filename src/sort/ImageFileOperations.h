#pragma once

#include "core/FileWork.h"
#include "platform/FileOperations.h"
#include "sort/ShotFileOperations.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace vorn {

class BegunShots;
struct OptionSettings;
class UserPrompts;

// Copies, moves and deletes picture files for the commands, refusing optical drives.
// Each operation returns true when the work was done; when it returns false it has
// already told the user why, once, and nothing on disk has changed. When it was done,
// `done` hears of it on the thread that did the work (the file worker), right after
// the files went and before anything about it is shown (a warning that a folder could
// not be flushed), so that the caller can journal it there: `done` must touch nothing
// that belongs to the window's thread.
//
// A destination ending in '/' is a folder (the file keeps its name in it); any other
// destination is the file's new full path.
class ImageFileOperations {
    Q_DECLARE_TR_FUNCTIONS(vorn::ImageFileOperations)

public:
    // Every operation runs through `work` (here and now when it is null).
    ImageFileOperations(FileOperations& files, DriveTypes& drives, UserPrompts& prompts,
        const OptionSettings& options, FileWork* work = nullptr);

    // True when the drive (a mount point, or any path on it) is an optical drive.
    bool IsCdRomDrive(const QString& drive) const;

    // Copies without replacing anything, except the file `inTheWay` names when given:
    // the one the user chose to overwrite, which then goes as DelTrash says (to the
    // trash or for good), and only once the copy is complete. Copying from a disc is
    // allowed.
    using Done = std::function<void(const FileOpResult&)>;
    bool CopyImageFile(const QString& source, const QString& destination,
        const std::optional<FileIdentity>& inTheWay = std::nullopt, const Done& done = {});

    // Moves without replacing anything but `inTheWay`, as for CopyImageFile; the
    // source drive is checked before the destination's.
    bool MoveImageFile(const QString& source, const QString& destination,
        const std::optional<FileIdentity>& inTheWay = std::nullopt, const Done& done = {});

    // Deletes to the trash (DelTrash 0) or for good (DelTrash 1), without a question.
    bool DeleteImageFile(const QString& path, const Done& done = {});

    // One request for a file of a shot: the overwrite is named by the file in the way.
    struct ShotRequest {
        QString source;
        QString target;
        std::optional<FileIdentity> inTheWay;
    };
    // Moves, copies or deletes all the files of a shot (the picture on show first), or
    // none of them (SendShot): a file that cannot go brings back those that went, and
    // the user is told which file failed and why. `done` hears of the files that went,
    // one result per request (ok for those that went), on the worker as above; it is
    // not called when none went. A shot of one file goes as that file alone would.
    using ShotDone = std::function<void(const QList<FileOpResult>&)>;
    bool MoveShot(const QList<ShotRequest>& shot, const ShotDone& done = {});
    bool CopyShot(const QList<ShotRequest>& shot, const ShotDone& done = {});
    bool DeleteShot(const QStringList& shot, const ShotDone& done = {});

    // Each shot of several files is recorded in `records` (which outlives this) while it
    // is under way, until `done` has journalled it.
    void KeepBegunShots(BegunShots* records) { records_ = records; }

private:
    bool RefuseOptical(const QString& path, const QString& message);
    // `failure` holds %1 for the path and %2 for the reason.
    bool Report(const QString& failure, const QString& path, const FileOpResult& result);
    // Runs one file's operation through the file work, with `done` on the worker.
    using Operation = std::function<FileOpResult(CopyProgress* progress)>;
    FileOpResult Run(const QString& path, const Operation& operation, const Done& done);
    std::optional<Overwrite> OverwriteOf(const std::optional<FileIdentity>& inTheWay) const;
    bool RunShot(ShotAction action, const QList<ShotRequest>& shot, const QString& failure,
        const QString& nothingWent, const ShotDone& done);

    FileOperations& files_;
    FileWorkHere here_;
    FileWork& work_;
    DriveTypes& drives_;
    UserPrompts& prompts_;
    const OptionSettings& options_;
    BegunShots* records_ = nullptr;
};

// The user's words for why a file operation failed.
QString DescribeFileOpError(const FileOpResult& result);

} // namespace vorn
