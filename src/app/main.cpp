#include "Lifecycle.h"
#include "MainWindow.h"
#include "QtUserPrompts.h"
#include "platform/SingleInstance.h"
#include "settings/ConfigFolder.h"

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

    // One program per settings folder: a second start hands its folder or picture to
    // the one running, which opens it and comes forward.
    const QString baseFolder = QCoreApplication::applicationDirPath();
    vorn::SingleInstance instance(vorn::ResolveConfigFolder(baseFolder));
    switch (instance.Start(vorn::Lifecycle::GetCommandLinePath(launch))) {
    case vorn::SingleInstance::Role::HandedOver: return 0;
    case vorn::SingleInstance::Role::Unreachable:
        prompts.ShowMessage(QStringLiteral("起動中の Vorn に接続できませんでした"),
            vorn::UserPrompts::DefaultTitle());
        return 1;
    case vorn::SingleInstance::Role::First: break;
    }

    vorn::MainWindow window(baseFolder, launch, prompts);
    prompts.SetParent(&window);
    QObject::connect(
        &instance, &vorn::SingleInstance::Requested, &window, &vorn::MainWindow::OpenHandedOver);
    window.ShowAsPlaced();
    return QApplication::exec();
}
