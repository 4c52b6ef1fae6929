#include "Lifecycle.h"
#include "MainWindow.h"
#include "QtUserPrompts.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Names the per-user settings folder used when the program's own folder is read-only.
    QCoreApplication::setApplicationName(QStringLiteral("vorn"));

    const vorn::LaunchArguments launch { QCoreApplication::arguments().mid(1),
        QDir::currentPath() };
    vorn::QtUserPrompts prompts;
    vorn::MainWindow window(QCoreApplication::applicationDirPath(), launch, prompts);
    prompts.SetParent(&window);
    window.ShowAsPlaced();
    return QApplication::exec();
}
