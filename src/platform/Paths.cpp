#include "Paths.h"

#include "PosixFiles.h"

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

QString GetSpecialFolder(const QString& name)
{
    if (name.compare(QStringLiteral("mydocuments"), Qt::CaseInsensitive) != 0)
        return {};
    return StandardFolder(QStandardPaths::DocumentsLocation);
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
