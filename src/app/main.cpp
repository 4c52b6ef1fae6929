#include "CommandLine.h"
#include "Lifecycle.h"
#include "MainWindow.h"
#include "QtUserPrompts.h"
#include "platform/FileNames.h"
#include "platform/SingleInstance.h"
#include "settings/ConfigFolder.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QScopeGuard>
#include <QTranslator>

#include <array>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <future>
#include <thread>

namespace {

// What start-up reads on a thread while the main thread connects to the display and
// builds the window: the session bus, what every installed font is (Qt reads it the
// first time text is measured, which takes longer than building the window) and the
// program's icon. The first control that tells screen readers about itself connects
// the accessibility bridge to the session bus, and that connection (on a desktop
// without a bus, the attempt to start one) would otherwise wait on the window's thread.
//
// Fontconfig's own set-up (its configuration files and caches) needs no display, so
// it starts before the application object, which takes as long as it to connect; what
// Qt reads of the fonts then follows once the application exists. QDBusConnection,
// QFontDatabase and QImage may be used from any thread; fontconfig is thread-safe.
class StartUpPreload {
public:
    StartUpPreload()
        : thread_([this] {
            FcInit();
            applicationExists_.wait();
            QDBusConnection::sessionBus();
            QFontDatabase::families();
            // Which fonts stand in for the default one in Japanese text is looked up once
            // for every thread; measuring a line here spares the window's thread that
            // search when it lays out its first texts.
            QFontMetrics(QGuiApplication::font())
                .horizontalAdvance(QStringLiteral("ファイル(F) 編集"));
            iconImages_[0].load(QStringLiteral(":/icons/vorn-48.png"));
            iconImages_[1].load(QStringLiteral(":/icons/vorn-256.png"));
        })
    {
    }

    StartUpPreload(const StartUpPreload&) = delete;
    StartUpPreload& operator=(const StartUpPreload&) = delete;

    // The application object has been made: Qt's side of the fonts can be read.
    void ApplicationMade()
    {
        if (!made_) {
            made_ = true;
            applicationMade_.set_value();
        }
    }

    ~StartUpPreload() { Finish(); }

    // Waits for the thread, letting it end early when start-up ends before the
    // application is made.
    void Finish()
    {
        ApplicationMade();
        if (thread_.joinable())
            thread_.join();
    }

    QIcon Icon()
    {
        Finish();
        QIcon icon;
        for (const QImage& image : iconImages_)
            icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    }

private:
    std::array<QImage, 2> iconImages_;
    std::promise<void> applicationMade_;
    std::future<void> applicationExists_ { applicationMade_.get_future() };
    bool made_ = false;
    std::jthread thread_; // last: it uses the members above
};

} // namespace

int main(int argc, char* argv[])
{
    // Help and the version need no display, so the line is read before Qt starts one.
    // Each argument keeps its exact bytes: a folder's name need not be UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << vorn::DecodeFileName(argv[i]);
    const vorn::CommandLine line = vorn::CommandLine::Parse(arguments);
    switch (line.Do) {
    case vorn::CommandLine::Action::ShowHelp:
        std::fputs(vorn::CommandLine::Usage().toLocal8Bit().constData(), stdout);
        return 0;
    case vorn::CommandLine::Action::ShowVersion:
        std::fputs(vorn::CommandLine::VersionLine().toLocal8Bit().constData(), stdout);
        return 0;
    case vorn::CommandLine::Action::Refuse:
        std::fprintf(stderr, "vorn: %s\n%s", line.Error.toLocal8Bit().constData(),
            vorn::CommandLine::Usage().toLocal8Bit().constData());
        return 2;
    case vorn::CommandLine::Action::Run: break;
    }

    StartUpPreload preload;
    QApplication application(argc, argv);
    preload.ApplicationMade();
    // Whichever way start-up ends, the thread is done before the application goes.
    const auto finishPreload = qScopeGuard([&preload] { preload.Finish(); });
    QCoreApplication::setApplicationVersion(QStringLiteral(VORN_VERSION));
    // The desktop entry's name, so that a task bar shows the program's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.vorn.vorn"));
    // Qt's own dialogs and menus speak the program's language, whatever the locale.
    QTranslator qtTexts;
    if (qtTexts.load(
            QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    // Names the per-user settings folder used when the program's own folder is read-only.
    QCoreApplication::setApplicationName(QStringLiteral("vorn"));

    const vorn::LaunchArguments launch { line.Paths, QDir::currentPath() };
    vorn::QtUserPrompts prompts;

    // One program per settings folder: a second start hands its folder or picture to
    // the one running, which opens it and comes forward.
    const QString baseFolder = QCoreApplication::applicationDirPath();
    vorn::SingleInstance instance(vorn::ResolveConfigFolder(baseFolder));
    switch (instance.Start(vorn::Lifecycle::GetCommandLinePath(launch))) {
    case vorn::SingleInstance::Role::HandedOver: return 0;
    case vorn::SingleInstance::Role::Unreachable:
        QApplication::setWindowIcon(preload.Icon());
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
    // The window and every one made from here on have it. It follows the request to
    // show the window, which the window manager reads it with, because making the
    // icon's large sizes into a window property would hold up that request.
    QApplication::setWindowIcon(preload.Icon());
    return QApplication::exec();
}
