#include "Paths.h"

#include "PosixFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorn {

bool PathExists(const QString& path)
{
    const PathKind kind = KindOfPath(path);
    return kind == PathKind::File || kind == PathKind::Folder;
}

bool IsOrdinaryFile(const QString& path)
{
    return KindOfPath(path) == PathKind::File && !QFileInfo(path).fileName().startsWith(u'.');
}

bool IsFolder(const QString& path)
{
    return KindOfPath(path) == PathKind::Folder;
}

QString WithTrailingSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

namespace {

QString StandardFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    return folder.isEmpty() ? folder : WithTrailingSlash(folder);
}

} // namespace

QString ExistingUserFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = StandardFolder(location);
    if (folder.isEmpty() || !IsFolder(folder)
        || QDir::cleanPath(folder) == QDir::cleanPath(QDir::homePath()))
        return {};
    return folder;
}

QString PicturesFolder()
{
    return StandardFolder(QStandardPaths::PicturesLocation);
}

QString DesktopFolder()
{
    return StandardFolder(QStandardPaths::DesktopLocation);
}

} // namespace vorn
