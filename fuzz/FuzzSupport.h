#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace vorn::fuzz {

// A folder of the fuzz run's own, in memory where the machine has /dev/shm, for the
// targets whose code under test reads files.
inline const QString& ScratchFolder()
{
    // Never destroyed: the clean-up at exit still needs it.
    static const QString* folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        auto* path = new QString(
            base + QStringLiteral("/vorn-fuzz-%1/").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(*path);
        return path;
    }();
    return *folder;
}

inline bool WriteScratchFile(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// Qt wants an application object for its image plug-ins and file names.
inline void StartQt(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    std::atexit([] { QDir(ScratchFolder()).removeRecursively(); });
}

} // namespace vorn::fuzz
