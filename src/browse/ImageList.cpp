#include "ImageList.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace vorn {

// Listing the folder's pictures arrives with picture loading; until then a folder
// opens empty.
void OpenSourceFolder(ImageList& list, const QString& folder)
{
    list = ImageList{};
    list.SourceFolder = WithTrailingSlash(folder);
}

void OpenImageFile(ImageList& list, const QString& path)
{
    OpenSourceFolder(list, QFileInfo(path).absolutePath());
}

} // namespace vorn
