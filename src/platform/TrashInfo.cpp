#include "TrashInfo.h"

#include "FileNames.h"

#include <QDir>

namespace vorn {

std::optional<TrashInfo> ParseTrashInfo(QByteArrayView text, const QString& volumeTop)
{
    QByteArray recorded;
    QByteArray deleted;
    // The keys belong to the "[Trash Info]" group; another group's keys are another
    // program's business. Blanks around a value are not part of it: the path's own
    // blanks are percent-encoded.
    bool inOurGroup = true;
    for (const QByteArray& untrimmed : text.toByteArray().split('\n')) {
        const QByteArray line = untrimmed.trimmed();
        if (line.startsWith('['))
            inOurGroup = line == "[Trash Info]";
        else if (inOurGroup && line.startsWith("Path="))
            recorded = QByteArray::fromPercentEncoding(line.mid(5).trimmed());
        else if (inOurGroup && line.startsWith("DeletionDate="))
            deleted = line.mid(13).trimmed();
    }
    // No file's name holds a NUL byte.
    if (recorded.isEmpty() || recorded.contains('\0'))
        return std::nullopt;
    TrashInfo info;
    info.deleted = QDateTime::fromString(QString::fromLatin1(deleted), Qt::ISODate);
    if (!info.deleted.isValid())
        return std::nullopt;
    const QString path = DecodeFileName(recorded);
    if (path.startsWith(u'/')) {
        info.originalPath = QDir::cleanPath(path);
        return info;
    }
    // A relative path stays below the volume's top.
    const QString top = QDir::cleanPath(volumeTop);
    info.originalPath = QDir::cleanPath(top + u'/' + path);
    if (!top.startsWith(u'/') || !info.originalPath.startsWith(top == u'/' ? top : top + u'/'))
        return std::nullopt;
    return info;
}

} // namespace vorn
