#pragma once

#include <QString>

namespace vorn {

struct ImageList;

// True when the name ends in ".bmp", ".jpg" or ".gif", or ".png" with the plug-in
// present, in any letter case. Only the name is looked at.
bool IsImageFile(const QString& name, bool pngPluginPresent);

// Lists the pictures of SourceFolder (adding its '/' when missing), hidden ones
// included and subfolders left out, in name order (ComesBefore). CurrentIndex stays.
void ListImages(ImageList& list, bool pngPluginPresent);

} // namespace vorn
