#include "FileSystem.h"

#include "FileNames.h"
#include "PosixFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vorn {

QString GetParentFolderName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString MakeFolderPath(const QString& path)
{
    const QByteArray bytes = EncodeFileName(path);
    // Each folder from the root down; one that is already there is no failure. The
    // first refusal says why, as the folders below it then cannot be made either.
    int failure = 0;
    qsizetype end = 0;
    do {
        end = bytes.indexOf('/', end + 1);
        const QByteArray folder = end == -1 ? bytes : bytes.left(end);
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST && failure == 0)
            failure = errno;
    } while (end != -1);
    if (KindOfPath(path) == PathKind::Folder)
        return {};
    return QString::fromLocal8Bit(std::strerror(failure != 0 ? failure : EEXIST));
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
