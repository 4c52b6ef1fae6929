#include "Leftovers.h"

#include "FileNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

// A copy or save in progress writes its file all the time; one untouched this long was
// abandoned.
constexpr qint64 kAbandonedAfterSeconds = 10 * 60;

} // namespace

const QRegularExpression& CopyLeftoverName()
{
    static const QRegularExpression name(QStringLiteral("^\\.vorn-copy-[A-Za-z0-9]{6}$"));
    return name;
}

const QRegularExpression& SettingsLeftoverName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\.(設定_(ページ|フォルダ|オプション|個別転送)\\.ini|元に戻す\\.journal)"
                       "\\.[A-Za-z0-9]{6}(\\.old)?$"));
    return name;
}

void RemoveLeftovers(const QString& folder, const QRegularExpression& name)
{
    const QDir dir(folder);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.match(entry).hasMatch())
            continue;
        const QByteArray path = EncodeFileName(dir.filePath(entry));
        struct stat facts { };
        if (::lstat(path.constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
            continue;
        if (now - qint64(facts.st_mtim.tv_sec) >= kAbandonedAfterSeconds)
            ::unlink(path.constData());
    }
}

} // namespace vorn
