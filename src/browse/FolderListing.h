#pragma once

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

// True when the name ends in an extension of a decoder the program has (see
// PictureFormats), in any case.
bool IsImageFile(const QString& name, const PictureFormats& formats);

// Lists the pictures of SourceFolder (adding its '/' when missing), hidden ones
// included and subfolders left out, in name order (ComesBefore). CurrentIndex stays.
void ListImages(ImageList& list, const PictureFormats& formats);

// The pictures of `folder` (ending in '/') in that order: what ListImages lists.
QStringList ListImageNames(const QString& folder, const PictureFormats& formats);

// A folder's pictures as listed before they were needed.
struct ListedFolder {
    QString Folder; // ends in '/'
    QStringList Names;
};

// Lists a folder on a thread of its own, so that the window can show and paint while a
// folder of many thousand pictures (or a slow disk) is read.
class BackgroundListing final : public QObject {
    Q_OBJECT

public:
    using Lister = std::function<QStringList(const QString& folder, const PictureFormats& formats)>;

    BackgroundListing(
        const QString& folder, const PictureFormats& formats, Lister lister = ListImageNames);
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
    std::optional<QStringList> names_;
    std::jthread thread_;
};

} // namespace vorn
