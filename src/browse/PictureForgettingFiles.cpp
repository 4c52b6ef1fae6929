#include "PictureForgettingFiles.h"

#include "PicturePipeline.h"

namespace vorn {

PictureForgettingFiles::PictureForgettingFiles(FileOperations& files, PicturePipeline& pipeline)
    : files_(files)
    , pipeline_(pipeline)
{
}

void PictureForgettingFiles::Forget(const QString& path)
{
    pipeline_.Forget(path);
}

FileOpResult PictureForgettingFiles::CopyFile(const QString& source, const QString& target,
    const std::optional<Overwrite>& overwrite, CopyProgress* progress)
{
    Forget(target);
    FileOpResult result = files_.CopyFile(source, target, overwrite, progress);
    Forget(target);
    return result;
}

FileOpResult PictureForgettingFiles::MoveFile(const QString& source, const QString& target,
    const std::optional<Overwrite>& overwrite, CopyProgress* progress)
{
    // The source's picture stays good until the move has gone through: a move that
    // fails leaves the picture where it was, still decoded.
    Forget(target);
    FileOpResult result = files_.MoveFile(source, target, overwrite, progress);
    if (result)
        Forget(source);
    Forget(target);
    return result;
}

FileOpResult PictureForgettingFiles::TrashFile(const QString& path)
{
    Forget(path);
    FileOpResult result = files_.TrashFile(path);
    Forget(path);
    return result;
}

FileOpResult PictureForgettingFiles::RemoveFile(const QString& path)
{
    Forget(path);
    FileOpResult result = files_.RemoveFile(path);
    Forget(path);
    return result;
}

FileOpResult PictureForgettingFiles::RestoreFromTrash(
    const QString& originalPath, const TrashedItem& item)
{
    FileOpResult result = files_.RestoreFromTrash(originalPath, item);
    Forget(originalPath);
    return result;
}

// Nothing the program shows is in the trash.
FileOpResult PictureForgettingFiles::PurgeFromTrash(
    const QString& originalPath, const TrashedItem& item)
{
    return files_.PurgeFromTrash(originalPath, item);
}

} // namespace vorn
