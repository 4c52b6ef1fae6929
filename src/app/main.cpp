#include "CommandLine.h"
#include "InterfaceTranslations.h"
#include "Lifecycle.h"
#include "MainWindow.h"
#include "QtUserPrompts.h"
#include "platform/FileNames.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/ConfigFolder.h"
#include "settings/SettingsFiles.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QScopeGuard>

#include <array>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <future>
#include <thread>

namespace {

// What start-up does on threads of its own while the main thread connects to the
// display and builds the window, each of which the window's thread would otherwise
// wait for:
// - the session bus: the first control that tells screen readers about itself
//   connects the accessibility bridge to it, and connecting (on a desktop without a
//   bus, the attempt to start one) takes longer than building the window;
// - what every installed font is, which Qt reads the first time text is measured,
//   and which fonts stand in for the default one in Japanese text;
// - the program's icon, whose reading loads Qt's image format plug-ins, which the
//   menu bar's first icon needs too.
//
// Fontconfig's own set-up (its configuration files and caches) needs no display, so
// it starts before the application object, which takes as long as it to connect; the
// rest follows once the application exists. QDBusConnection, QFontDatabase, QFont and
// QImage may be used from any thread; fontconfig is thread-safe. What Qt learns of
// fonts and plug-ins on one thread it keeps for every thread.
class StartUpPreload {
public:
    StartUpPreload()
        : bus_([this] {
            // Only the program that runs connects: a later start that hands over and
            // leaves has no use for the bus.
            if (running_.get())
                QDBusConnection::sessionBus();
        })
        , fonts_([this] {
            FcInit();
            applicationExists_.wait();
            QFontDatabase::families();
            QFontMetrics(QGuiApplication::font())
                .horizontalAdvance(QStringLiteral("ファイル(F) 編集"));
        })
        , icons_([this] {
            applicationExists_.wait();
            iconImages_[0].load(QStringLiteral(":/icons/vorn-48.png"));
            iconImages_[1].load(QStringLiteral(":/icons/vorn-256.png"));
        })
    {
    }

    StartUpPreload(const StartUpPreload&) = delete;
    StartUpPreload& operator=(const StartUpPreload&) = delete;

    // This process runs the program (true), or leaves (false): the bus is connected
    // for the first only.
    void Runs(bool runs)
    {
        if (!decided_) {
            decided_ = true;
            runs_.set_value(runs);
        }
    }

    // The application object has been made: the rest can start.
    void ApplicationMade()
    {
        if (!made_) {
            made_ = true;
            applicationMade_.set_value();
        }
    }

    ~StartUpPreload() { Finish(); }

    // Waits for the threads, letting them end early when start-up ends before the
    // application is made.
    void Finish()
    {
        ApplicationMade();
        Runs(false);
        for (std::jthread* thread : { &bus_, &fonts_, &icons_ }) {
            if (thread->joinable())
                thread->join();
        }
    }

    QIcon Icon()
    {
        if (icons_.joinable())
            icons_.join();
        QIcon icon;
        for (const QImage& image : iconImages_)
            icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    }

private:
    std::array<QImage, 2> iconImages_;
    std::promise<void> applicationMade_;
    std::shared_future<void> applicationExists_ { applicationMade_.get_future().share() };
    bool made_ = false;
    std::promise<bool> runs_;
    std::future<bool> running_ { runs_.get_future() };
    bool decided_ = false;
    // Last: they use the members above.
    std::jthread bus_;
    std::jthread fonts_;
    std::jthread icons_;
};

// The interface's language for this run: the option's, or the first of the user's
// languages the program has.
vorn::InterfaceLanguage InstallLanguage(vorn::InterfaceTranslations& translations)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const vorn::InterfaceLanguage stored
        = vorn::SettingsFiles::StoredInterfaceLanguage(vorn::ResolveConfigFolder(programFolder));
    return translations.Install(
        vorn::ChooseInterfaceLanguage(stored, QLocale::system().uiLanguages()), programFolder);
}

// What the command line prints and leaves: help and refusals in the interface's
// language, and the version.
int AnswerCommandLine(const vorn::CommandLine& line, int argc, char* argv[])
{
    if (line.Do == vorn::CommandLine::Action::ShowVersion) {
        std::fputs(vorn::CommandLine::VersionLine().toLocal8Bit().constData(), stdout);
        return 0;
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorn"));
    vorn::InterfaceTranslations translations;
    InstallLanguage(translations);
    if (line.Do == vorn::CommandLine::Action::ShowHelp) {
        std::fputs(vorn::CommandLine::Usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    std::fprintf(stderr, "vorn: %s\n%s", line.RefusalText().toLocal8Bit().constData(),
        vorn::CommandLine::Usage().toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    // Help and the version need no display, so the line is read before Qt starts one.
    // Each argument keeps its exact bytes: a folder's name need not be UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << vorn::DecodeFileName(argv[i]);
    const vorn::CommandLine line = vorn::CommandLine::Parse(arguments);
    if (line.Do != vorn::CommandLine::Action::Run)
        return AnswerCommandLine(line, argc, argv);

    StartUpPreload preload;
    QApplication application(argc, argv);
    preload.ApplicationMade();
    // Whichever way start-up ends, the thread is done before the application goes.
    const auto finishPreload = qScopeGuard([&preload] { preload.Finish(); });
    QCoreApplication::setApplicationVersion(QStringLiteral(VORN_VERSION));
    // The desktop entry's name, so that a task bar shows the program's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("app.vorn.vorn"));
    // Names the per-user settings folder used when the program's own folder is read-only.
    QCoreApplication::setApplicationName(QStringLiteral("vorn"));
    vorn::InterfaceTranslations translations;
    InstallLanguage(translations);

    const vorn::LaunchArguments launch { line.Paths, QDir::currentPath() };
    vorn::QtUserPrompts prompts;

    // One program per settings folder: a second start hands its folders or pictures to
    // the one running, which opens the first and comes forward.
    const QString baseFolder = QCoreApplication::applicationDirPath();
    vorn::SingleInstance instance(vorn::ResolveConfigFolder(baseFolder));
    switch (instance.Start(vorn::Lifecycle::GetCommandLinePaths(launch))) {
    case vorn::SingleInstance::Role::HandedOver: return 0;
    case vorn::SingleInstance::Role::Unreachable:
        QApplication::setWindowIcon(preload.Icon());
        //: A second start could neither hand its folder to the running program nor run
        //: by itself.
        prompts.ShowMessage(vorn::Lifecycle::tr("起動中の Vorn に接続できませんでした"),
            vorn::UserPrompts::DefaultTitle());
        return 1;
    case vorn::SingleInstance::Role::First: break;
    }
    preload.Runs(true);

    vorn::MainWindow window(baseFolder, launch, prompts);
    prompts.SetParent(&window);
    QObject::connect(
        &instance, &vorn::SingleInstance::Requested, &window, [&window](const QStringList& paths) {
            window.OpenHandedOver(vorn::Lifecycle::FirstToOpen(paths));
        });
    window.ShowAsPlaced();
    // A logout (SIGTERM) or a lost terminal (SIGHUP) ends the program as closing its
    // window does: the placement saved, the file work under way finished, the helpers
    // ended. Before the window is shown there is nothing to keep, and the default ending
    // stands.
    vorn::TerminationSignals endings({ SIGTERM, SIGHUP });
    QObject::connect(&endings, &vorn::TerminationSignals::Received, &window,
        [&window](int /*signal*/) { window.CloseAsAsked(); });
    // The window and every one made from here on have it. It follows the request to
    // show the window, which the window manager reads it with, because making the
    // icon's large sizes into a window property would hold up that request.
    QApplication::setWindowIcon(preload.Icon());
    return QApplication::exec();
}
