#include "FileSystem.h"

#include "FileNames.h"
#include "PosixFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>

namespace vorn {

QString GetParentFolderName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString GetDriveName(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(existing) && existing != u"/")
        existing = GetParentFolderName(existing);
    return QStorageInfo(existing).rootPath();
}

bool FileExists(const QString& path)
{
    return KindOfPath(path) == PathKind::File;
}

QString GetBaseName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString GetExtensionName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool IsNameWithinFolder(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

bool IsSameFile(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(EncodeFileName(a).constData(), &first) == 0
        && ::stat(EncodeFileName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

std::optional<FileFacts> GetFile(const QString& path)
{
    struct stat facts { };
    if (::stat(EncodeFileName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return std::nullopt;
    return FileFacts { facts.st_size,
        QDateTime::fromMSecsSinceEpoch(
            qint64(facts.st_mtim.tv_sec) * 1000 + facts.st_mtim.tv_nsec / 1'000'000) };
}

} // namespace vorn
