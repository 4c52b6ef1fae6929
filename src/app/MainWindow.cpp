#include "MainWindow.h"

#include "Lifecycle.h"
#include "browse/Browser.h"
#include "browse/PictureViewWidget.h"
#include "platform/FileOperations.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "sort/StatusCaption.h"
#include "ProgramContext.h"
#include "settings/ConfigFolder.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QScreen>

namespace vorn {

namespace {

// The client area the window opens with on a first start.
constexpr QSize kDesignedClientSize(639, 509);

bool IsOnSomeScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(rect))
            return true;
    }
    return false;
}

} // namespace

MainWindow::MainWindow(const QString& baseFolder, const LaunchArguments& launch,
                       UserPrompts& prompts)
{
    setWindowTitle(QStringLiteral("Vorn"));
    resize(kDesignedClientSize);
    context_ = std::make_unique<ProgramContext>(baseFolder, ResolveConfigFolder(baseFolder),
                                                *this, prompts);
    browser_ = std::make_unique<Browser>(*context_, *this);
    files_ = std::make_unique<SystemFileOperations>();
    drives_ = std::make_unique<SystemDriveTypes>();
    fileCommands_ = std::make_unique<ImageFileOperations>(*files_, *drives_, prompts, context_->Options);
    duplicateName_ = std::make_unique<DuplicateNameDialog>(prompts);
    transfer_ = std::make_unique<ImageTransfer>(*context_, *browser_, *fileCommands_, *duplicateName_, *this);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    display_ = new PictureViewWidget(browser_->Display(), client);
    bar_ = new QLabel(client);
    layout->addWidget(display_, 1);
    layout->addWidget(bar_);
    setCentralWidget(client);
    display_->OnResized = [this](QSize size) {
        browser_->Display().Resize(size);
        browser_->DrawPicture(1);
    };
    browser_->Display().Resize(kDesignedClientSize);
    lifecycle_ = std::make_unique<Lifecycle>(*context_, *browser_, *this);
    lifecycle_->Form_Load(launch);
}

MainWindow::~MainWindow() = default;

void MainWindow::ShowAsPlaced()
{
    switch (showState_) {
    case WindowPlacement::Maximized: showMaximized(); break;
    case WindowPlacement::Minimized: showMinimized(); break;
    default: show(); break;
    }
}

WindowPlacement MainWindow::QueryPlacement() const
{
    const bool restorable = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    const QRect rect = restorable && normalGeometry().isValid() ? normalGeometry() : geometry();
    int show = WindowPlacement::Normal;
    if (windowState() & Qt::WindowMinimized)
        show = WindowPlacement::Minimized;
    else if (windowState() & Qt::WindowMaximized)
        show = WindowPlacement::Maximized;
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(), show};
}

void MainWindow::ApplyPlacement(const WindowPlacement& placement)
{
    showState_ = placement.Show;
    QRect rect(placement.Left, placement.Top, placement.Right - placement.Left,
               placement.Bottom - placement.Top);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // A window remembered on a monitor that is no longer attached comes back on the
    // primary screen, at its remembered size.
    if (!IsOnSomeScreen(rect)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            rect.moveTopLeft(screen->availableGeometry().topLeft());
    }
    setGeometry(rect);
}

void MainWindow::RefreshView()
{
    display_->update();
}

bool MainWindow::IsWindowNormal() const
{
    return (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) == 0;
}

void MainWindow::UpdateStatus()
{
    bar_->setText(ComposeStatusLine(context_->State, context_->Pages, context_->Slots, QLocale::system()));
    if (const auto title = StatusTitle(windowTitle(), context_->State.Images.SourceFolder))
        setWindowTitle(*title);
}

QString MainWindow::StatusText() const
{
    return bar_->text();
}

void MainWindow::FillPanes() { }

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        unloaded_ = true;
        lifecycle_->Form_Unload();
    }
    event->accept();
}

} // namespace vorn
