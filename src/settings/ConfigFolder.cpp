#include "ConfigFolder.h"

#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace vorn {

namespace {

bool IsWritableFolder(const QString& folder)
{
    return ::access(EncodeFileName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString ResolveConfigFolder(const QString& baseFolder)
{
    QString beside = WithTrailingSlash(baseFolder) + QStringLiteral("config/");
    const bool usable = IsFolder(beside) ? IsWritableFolder(beside) : IsWritableFolder(baseFolder);
    if (usable)
        return beside;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return WithTrailingSlash(QDir::cleanPath(own)) + QStringLiteral("config/");
}

} // namespace vorn
