#include "SequenceNumbers.h"

#include <QDirIterator>

namespace vorn {

QString SequenceNumberText(int number, int digits)
{
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

FolderNames::FolderNames(const QString& folder)
{
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        names_.insert(name);
        const QFileInfo info = entries.fileInfo();
        if (!info.isFile() || name.startsWith(u'.'))
            continue;
        stems_.insert(name);
        for (qsizetype dot = name.indexOf(u'.'); dot >= 0; dot = name.indexOf(u'.', dot + 1))
            stems_.insert(name.left(dot));
    }
}

} // namespace vorn
