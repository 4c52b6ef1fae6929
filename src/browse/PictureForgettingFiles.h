#pragma once

#include "platform/FileOperations.h"

namespace vorn {

class PicturePipeline;

// The program's file operations, seen by the picture pipeline: every file they move,
// copy over, delete or put back is forgotten before and after, so a picture decoded
// ahead never outlives the file it was decoded from.
class PictureForgettingFiles final : public FileOperations {
public:
    PictureForgettingFiles(FileOperations& files, PicturePipeline& pipeline);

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

private:
    void Forget(const QString& path);

    FileOperations& files_;
    PicturePipeline& pipeline_;
};

} // namespace vorn
