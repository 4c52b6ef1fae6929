#pragma once

#include "browse/FolderListing.h"
#include "core/MainWindowView.h"
#include "settings/WindowPlacement.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <thread>

class QAction;
class QKeyEvent;
class QLabel;
class QTimer;
class QWidget;
class QMimeData;
class QPushButton;

namespace vorn {

class Browser;
class CopyLedger;
class Filmstrip;
class FilmstripWidget;
class DuplicateNameDialog;
class ImageFileOperations;
class ImageTransfer;
class KeyCommands;
class KeyRouting;
class Lifecycle;
class Navigation;
class OpenCommands;
class PageButtons;
class PaneList;
class PictureViewWidget;
class SystemDriveTypes;
class FileOperations;
class FileWorkPanel;
class HelpWindow;
class StatusLine;
class InputQueue;
class QtFileWork;
class SystemFileOperations;
class UndoCommand;
struct LaunchArguments;
struct ProgramContext;
struct ProgramStores;
class UserPrompts;

// What tests put in place of the operating system's in the main window.
struct MainWindowSeams {
    FileOperations* Files = nullptr; // null: the real file operations
    BackgroundListing::Lister Lister; // empty: the real listing of the start folder
};

// The main window. It runs start-up when it is created and shut-down when it closes;
// everything else it forwards to the program's logic and shows what results. Every key
// pressed in the view, the page list or the slot list reaches the key map.
class MainWindow final : public QMainWindow, public MainWindowView, public WindowPlacementHost {
    Q_OBJECT

public:
    MainWindow(const QString& baseFolder, const LaunchArguments& launch, UserPrompts& prompts,
        MainWindowSeams seams = {});
    ~MainWindow() override;

    // Shows the window normal, minimised or maximised, as the option file said.
    void ShowAsPlaced();
    // The picture alone on the whole screen, the panes and the menus hidden and the
    // status line a thin bar below it (F11), or the window as it was (F11, Escape).
    void ShowPictureAlone(bool alone);
    bool ShowsPictureAlone() const { return pictureAlone_; }

    // True until start-up has ended: the undo journal read, the plug-ins tried and the
    // start path opened.
    bool IsStartingUp() const { return startingUp_; }

    Browser& Pictures() { return *browser_; }
    ProgramContext& Context() { return *context_; }
    OpenCommands& Opening() { return *openCommands_; }
    QString StatusText() const;

    // WindowPlacementHost
    WindowPlacement QueryPlacement() const override;
    void ApplyPlacement(const WindowPlacement& placement) override;
    QRect AvailableArea() const override;

    // MainWindowView
    void RefreshView() override;
    void DescribeView();
    bool IsWindowNormal() const override;
    void UpdateStatus() override;
    void FillPanes() override;
    void ShowCurrentPage() override;
    void SelectPageRow(int page) override;
    void RefreshFolderList() override;
    void FocusPageList() override;
    void RefreshPageRows() override;
    bool OpenFolderEditor(int slot) override;
    void ShowLastAction(const QString& text) override;
    std::optional<QPointF> PointerOnView() const override;
    void ShowFilmstrip(bool shown) override;

    static QString AboutText();

    // A later start of the program handed over `path` (absolute; empty to only come
    // forward): opens it as the command line would have, and brings the window to the
    // front. While a dialog is open the opening waits for it to close, so that a
    // question about one picture is never answered for another.
    void OpenHandedOver(const QString& path);

    // The session or a service manager asked the program to end (SIGTERM, SIGHUP): it
    // ends as it does when the user closes the window. Every dialog open, or opening
    // until then, is cancelled, so that the command that asked goes on as a cancel
    // leaves it; the close itself waits, as the user's does, for the file work under
    // way and for start-up to end.
    void CloseAsAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls(QWidget* client);
    void BuildMenus(UserPrompts& prompts);
    void WireControls();
    void LayOut();
    bool HandleKey(QKeyEvent* event);
    static bool IsFocusKey(const QKeyEvent& event);
    std::array<QPushButton*, 8> Buttons() const;
    bool HandleDrag(QEvent* event);
    bool HandleFolderListDrag(QEvent* event);
    void MarkDropRow(int row);
    void OpenPageEditor();
    void OpenPendingHandOvers();
    void RefreshUndoAction();
    // The keys the user chose, on the menus' shortcuts and in what the window says of keys.
    void ApplyKeyBindings();
    void OpenKeyEditor();

    std::unique_ptr<ProgramContext> context_;
    std::unique_ptr<ProgramStores> stores_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<Navigation> navigation_;
    std::unique_ptr<CopyLedger> copyLedger_;
    std::jthread trashLoad_; // loads the trash's library after start-up
    std::unique_ptr<SystemFileOperations> systemFiles_;
    InputQueue* input_ = nullptr;
    FileWorkPanel* fileWorkPanel_ = nullptr;
    HelpWindow* help_ = nullptr; // made when first asked for
    std::unique_ptr<QtFileWork> fileWork_;
    std::unique_ptr<FileOperations> files_; // forgets pictures decoded ahead from what it touches
    std::unique_ptr<SystemDriveTypes> drives_;
    std::unique_ptr<ImageFileOperations> fileCommands_;
    std::unique_ptr<DuplicateNameDialog> duplicateName_;
    std::unique_ptr<ImageTransfer> transfer_;
    std::unique_ptr<KeyCommands> keys_;
    std::unique_ptr<KeyRouting> keyRouting_; // the keys file, in front of the key map
    QString keyFileProblems_; // said once start-up is over
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<OpenCommands> openCommands_;
    std::unique_ptr<PageButtons> pageButtons_;
    std::unique_ptr<UndoCommand> undo_;
    std::unique_ptr<Filmstrip> filmstrip_;

    QWidget* client_ = nullptr;
    std::array<QWidget*, 6> captions_ {}; // the bars over the panes and their titles
    PaneList* folderList_ = nullptr;
    QPushButton* comDelete_ = nullptr;
    QPushButton* comResize_ = nullptr;
    QPushButton* comChangeTrans_ = nullptr;
    QPushButton* comLock_ = nullptr;
    PaneList* pages_ = nullptr;
    QPushButton* comSwapUp_ = nullptr;
    QPushButton* comSwapDown_ = nullptr;
    QPushButton* comAddPage_ = nullptr;
    QPushButton* comDelPage_ = nullptr;
    PictureViewWidget* display_ = nullptr;
    FilmstripWidget* filmstripWidget_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    QLabel* bar_ = nullptr; // the status line's text
    QLabel* lastAction_ = nullptr; // what the last operation did, for a few seconds
    QTimer* lastActionTimer_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* helpAction_ = nullptr;

    int showState_ = WindowPlacement::Normal;
    bool pictureAlone_ = false;
    bool maximizedBeforeAlone_ = false;
    QPointer<QWidget> focusBeforeAlone_;
    bool startingUp_ = true;
    bool placed_ = false; // shown once; until then the panes wait to be filled
    bool panesPending_ = false;
    bool unloaded_ = false;
    QTimer* closeAsked_ = nullptr; // cancels dialogs until the window has closed
    bool closeSent_ = false;
    // Key presses that arrive before this moment (in the events' own clock) piled up
    // while the program was busy stepping, and are dropped rather than replayed.
    quint64 busyUntil_ = 0;
    // Paths handed over while a dialog was open, in the order they came.
    QStringList pendingHandOvers_;
};

} // namespace vorn
