#include "ConfigFolder.h"

#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace vorn {

namespace {

bool IsWritableFolder(const QString& folder)
{
    return ::access(EncodeFileName(folder).constData(), W_OK | X_OK) == 0;
}

QString UsersConfigFolder()
{
    // $XDG_CONFIG_HOME, or ~/.config where that is not set.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return WithTrailingSlash(QDir::cleanPath(own)) + QStringLiteral("vorn/config/");
}

} // namespace

QString InstalledMarkerName()
{
    return QStringLiteral("vorn.installed");
}

QString ResolveConfigFolder(const QString& baseFolder)
{
    const QString base = WithTrailingSlash(baseFolder);
    if (IsOrdinaryFile(base + InstalledMarkerName()))
        return UsersConfigFolder();
    QString beside = base + QStringLiteral("config/");
    const bool usable = IsFolder(beside) ? IsWritableFolder(beside) : IsWritableFolder(baseFolder);
    if (usable)
        return beside;
    return UsersConfigFolder();
}

} // namespace vorn
