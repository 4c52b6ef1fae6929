#pragma once

#include "MainWindowView.h"
#include "settings/WindowPlacement.h"

#include <QMainWindow>

class QLabel;

#include <memory>

namespace vorn {

class Browser;
class DuplicateNameDialog;
class ImageFileOperations;
class ImageTransfer;
class Lifecycle;
class PictureViewWidget;
class SystemDriveTypes;
class SystemFileOperations;
struct LaunchArguments;
struct ProgramContext;
class UserPrompts;

// The main window. It runs start-up when it is created and shut-down when it closes;
// everything else it forwards to the program's logic and shows what results.
class MainWindow final : public QMainWindow, public MainWindowView, public WindowPlacementHost {
    Q_OBJECT

public:
    MainWindow(const QString& baseFolder, const LaunchArguments& launch, UserPrompts& prompts);
    ~MainWindow() override;

    // Shows the window normal, minimised or maximised, as the option file said.
    void ShowAsPlaced();

    ProgramContext& Context() { return *context_; }

    // WindowPlacementHost
    WindowPlacement QueryPlacement() const override;
    void ApplyPlacement(const WindowPlacement& placement) override;

    Browser& Pictures() { return *browser_; }
    ImageTransfer& Transfer() { return *transfer_; }
    ImageFileOperations& FileCommands() { return *fileCommands_; }
    QString StatusText() const;

    // MainWindowView
    void RefreshView() override;
    bool IsWindowNormal() const override;
    void UpdateStatus() override;
    void FillPanes() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<ProgramContext> context_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<SystemFileOperations> files_;
    std::unique_ptr<SystemDriveTypes> drives_;
    std::unique_ptr<ImageFileOperations> fileCommands_;
    std::unique_ptr<DuplicateNameDialog> duplicateName_;
    std::unique_ptr<ImageTransfer> transfer_;
    std::unique_ptr<Lifecycle> lifecycle_;
    PictureViewWidget* display_ = nullptr;
    QLabel* bar_ = nullptr;
    int showState_ = WindowPlacement::Normal;
    bool unloaded_ = false;
};

} // namespace vorn
