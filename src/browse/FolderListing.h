#pragma once

#include "browse/ShotGrouping.h"
#include "core/PictureFormats.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vorn {

struct ImageList;
struct OptionSettings;

// True when the name ends in an extension of a decoder the program has (see
// PictureFormats), in any case.
bool IsImageFile(const QString& name, const PictureFormats& formats);

// Whether the files of one shot (a RAW, its JPEG, their sidecars) are one entry.
enum class ShotFiles { Apart, Together };
ShotFiles ShotFilesOption(const OptionSettings& options);

// Lists the pictures of SourceFolder (adding its '/' when missing), hidden ones
// included and subfolders left out, in name order (ComesBefore), grouped into shots
// when asked. CurrentIndex stays.
void ListImages(ImageList& list, const PictureFormats& formats, ShotFiles shots = ShotFiles::Apart);

// The pictures of `folder` (ending in '/') in that order, each file alone.
QStringList ListImageNames(const QString& folder, const PictureFormats& formats);

// What ListImages lists: the pictures, and with ShotFiles::Together the shots they
// stand for (GroupIntoShots). A file that could belong to a shot is taken only when
// it is a regular file itself, not a link to one.
ListedPictures ListFolderPictures(
    const QString& folder, const PictureFormats& formats, ShotFiles shots);

// A folder's pictures as listed before they were needed.
struct ListedFolder {
    QString Folder; // ends in '/'
    ListedPictures Pictures;
};

// Lists a folder on a thread of its own, so that the window can show and paint while a
// folder of many thousand pictures (or a slow disk) is read.
class BackgroundListing final : public QObject {
    Q_OBJECT

public:
    using Lister = std::function<ListedPictures(
        const QString& folder, const PictureFormats& formats, ShotFiles shots)>;

    BackgroundListing(const QString& folder, const PictureFormats& formats, ShotFiles shots,
        Lister lister = ListFolderPictures);
    ~BackgroundListing() override;

    // The listing, once it is done: waits up to `timeoutMs` for it.
    std::optional<ListedFolder> WaitFor(int timeoutMs);

Q_SIGNALS:
    // On the thread that made the listing, once it is done.
    void Finished();

private:
    const QString folder_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<ListedPictures> names_;
    std::jthread thread_;
};

} // namespace vorn
