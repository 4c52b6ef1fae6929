#pragma once

#include "MainWindowView.h"
#include "settings/WindowPlacement.h"

#include <QMainWindow>

#include <memory>

namespace vorn {

class Browser;
class Lifecycle;
class PictureViewWidget;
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
    std::unique_ptr<Lifecycle> lifecycle_;
    PictureViewWidget* display_ = nullptr;
    int showState_ = WindowPlacement::Normal;
    bool unloaded_ = false;
};

} // namespace vorn
