// Runs one file operation from the command line, so that a test can run it under
// strace with a system call made to fail: probe move|copy|replace SOURCE TARGET.
// Exits 0 on success, 1 with the error's kind on the standard output otherwise.

#include "platform/FileOperations.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    vorn::SystemFileOperations files;
    vorn::FileOpResult result;
    if (args[1] == u"move")
        result = files.MoveFile(args[2], args[3]);
    else if (args[1] == u"copy")
        result = files.CopyFile(args[2], args[3]);
    else if (const auto old = vorn::IdentifyFile(args[3]))
        result = files.CopyFile(args[2], args[3], vorn::Overwrite { *old, false });
    else
        return 2;
    if (result)
        return 0;
    std::printf("%d %s\n", int(result.error), qPrintable(result.detail));
    return 1;
}
