#include "MainWindow.h"

#include "DetectableAutoRepeat.h"
#include "FileWorkPanel.h"
#include "HelpWindow.h"
#include "InputQueue.h"
#include "Lifecycle.h"
#include "MainWindowLayout.h"
#include "ProgramStores.h"
#include "QtFileWork.h"
#include "StatusLine.h"
#include "browse/Browser.h"
#include "browse/Filmstrip.h"
#include "browse/FilmstripWidget.h"
#include "browse/Navigation.h"
#include "browse/OpenCommands.h"
#include "browse/PictureForgettingFiles.h"
#include "browse/PictureViewWidget.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "pages/FolderEditor.h"
#include "pages/FolderRegistration.h"
#include "pages/PageButtons.h"
#include "pages/PageEditor.h"
#include "pages/PageSelection.h"
#include "pages/PaneList.h"
#include "pages/PaneSelections.h"
#include "pages/ShownName.h"
#include "platform/CopyLedger.h"
#include "platform/FileNames.h"
#include "platform/FileOperations.h"
#include "platform/GioTrash.h"
#include "platform/Paths.h"
#include "settings/ConfigFolder.h"
#include "settings/OptionDialog.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/ImageFileOperations.h"
#include "sort/ImageTransfer.h"
#include "sort/KeyBindings.h"
#include "sort/KeyCommands.h"
#include "sort/KeyEditor.h"
#include "sort/KeyRouting.h"
#include "sort/KeyText.h"
#include "sort/KeyTranslation.h"
#include "sort/SequenceNumbers.h"
#include "sort/ShotRecovery.h"
#include "sort/StatusCaption.h"
#include "sort/UndoCommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace vorn {

namespace {

// The client area the window opens with on a first start.
constexpr QSize kDesignedClientSize(639, 509);
// How often a close asked from outside looks for a dialog to cancel.
constexpr int kCancelDialogsEveryMs = 50;

QPushButton* Button(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    // Tab reaches a button, so that a screen reader can name it, but a click leaves the
    // focus where it was; and a focused button hands its keys to the key map like any
    // other control (the window's filter): Space steps, it does not press the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

MainWindow::MainWindow(const QString& baseFolder, const LaunchArguments& launch,
    UserPrompts& prompts, MainWindowSeams seams)
{
    setWindowTitle(QStringLiteral("Vorn"));
    setAcceptDrops(true);
    context_
        = std::make_unique<ProgramContext>(baseFolder, ResolveConfigFolder(baseFolder), prompts);
    stores_ = std::make_unique<ProgramStores>(*context_, *this);
    browser_ = std::make_unique<Browser>(*context_, *this);
    lifecycle_ = std::make_unique<Lifecycle>(
        *context_, stores_->PageStore, stores_->Settings, stores_->Undo, *browser_, *this);
    // The plug-ins answer, and the settings are read, while the window is built.
    lifecycle_->StartPluginCheck();
    lifecycle_->StartReadingSettings();
    navigation_ = std::make_unique<Navigation>(*context_, *browser_, *this);
    // Every temporary copy is named in a ledger while it exists; what a killed run's
    // copies left behind goes at once, beside the start-up, and then the shots it left
    // half-way are finished or taken back, before any key acts: a copy of it made
    // anew never meets the temporary of the one killed.
    copyLedger_
        = std::make_unique<CopyLedger>(context_->ConfigFolder + QStringLiteral(".vorn-copies"));
    systemFiles_ = std::make_unique<SystemFileOperations>();
    systemFiles_->UseCopyLedger(copyLedger_.get());
    FileOperations& files = seams.Files != nullptr ? *seams.Files : *systemFiles_;
    lifecycle_->SetShotRecovery([this, files = &files] {
        copyLedger_->RemoveLeftovers();
        return ShotRecovery(stores_->Shots, *files, stores_->Undo).Run();
    });
    files_ = std::make_unique<PictureForgettingFiles>(files, browser_->Pipeline());
    keyRouting_ = std::make_unique<KeyRouting>(context_->Options);
    {
        const KeyBindingsFile keyFile(context_->ConfigFolder);
        const ParsedKeyBindings bound = keyFile.Load();
        keyRouting_->SetBindings(bound.bindings);
        keyFileProblems_ = keyFile.DescribeProblems(bound.problems);
    }
    client_ = new QWidget(this);
    client_->setMinimumSize(MinimumClientSize());
    input_ = new InputQueue(this);
    input_->SetLookingKeys([this](const QKeyEvent& event) {
        const RoutedKey routed = keyRouting_->Peek(event);
        const VirtualKey key = TranslateKey(routed.Key, routed.Modifiers, routed.NativeScanCode);
        return !routed.Dead && key.Code != 0 && KeyCommands::IsLookingKey(key.Code, key.Mask);
    });
    fileWorkPanel_ = new FileWorkPanel(client_);
    fileWork_ = std::make_unique<QtFileWork>(*input_, *fileWorkPanel_);
    drives_ = std::make_unique<SystemDriveTypes>();
    fileCommands_ = std::make_unique<ImageFileOperations>(
        *files_, *drives_, prompts, context_->Options, fileWork_.get());
    fileCommands_->KeepBegunShots(&stores_->Shots);
    duplicateName_ = std::make_unique<DuplicateNameDialog>(prompts);
    transfer_ = std::make_unique<ImageTransfer>(
        *context_, stores_->Undo, *browser_, *fileCommands_, *duplicateName_, *this);
    keys_ = std::make_unique<KeyCommands>(
        *context_, stores_->Undo, *browser_, *navigation_, *transfer_, *fileCommands_, *this);
    openCommands_ = std::make_unique<OpenCommands>(*context_, *browser_, *this);
    pageButtons_
        = std::make_unique<PageButtons>(*context_, stores_->PageStore, stores_->Settings, *this);
    undo_ = std::make_unique<UndoCommand>(
        *context_, stores_->Undo, *browser_, *files_, *this, fileWork_.get());
    undo_->KeepBegunShots(&stores_->Shots);

    setCentralWidget(client_);
    BuildControls(client_);
    // Thumbnails come from, and go to, the desktop's shared cache.
    filmstrip_ = std::make_unique<Filmstrip>(*context_, *browser_, *navigation_,
        ThumbnailCache(ThumbnailCache::DefaultRoot(), QStringLiteral("vorn-" VORN_VERSION)),
        *filmstripWidget_);
    filmstripWidget_->setModel(&filmstrip_->Model());
    filmstripWidget_->OnClicked = [this](int row) { filmstrip_->Clicked(row); };
    BuildMenus(prompts);
    ApplyKeyBindings();
    WireControls();
    resize(
        kDesignedClientSize.width(), kDesignedClientSize.height() + menuBar()->sizeHint().height());
    LayOut();

    if (seams.Lister)
        lifecycle_->SetLister(seams.Lister);
    lifecycle_->Form_Load(launch);
    // The rest of start-up (the undo journal, the plug-ins, the start folder) runs once
    // the window has shown; what the user does meanwhile waits for it, as it waits for a
    // long copy.
    input_->Hold();
    QTimer::singleShot(0, this, [this] {
        // The trash's library is loaded once the window is up, so that neither the
        // start-up nor the first delete waits for it.
        trashLoad_ = std::jthread([] { PreloadGioTrash(); });
        lifecycle_->Form_Shown([this] {
            RefreshUndoAction();
            if (!keyFileProblems_.isEmpty())
                context_->Prompts.ShowMessage(
                    std::exchange(keyFileProblems_, QString()), UserPrompts::DefaultTitle());
            startingUp_ = false;
            input_->Release();
        });
    });
}

MainWindow::~MainWindow()
{
    // The controls report keys, focus changes and drops to the state below, which the
    // members' destructors free before the base class destroys the controls. So they
    // go first, unwatched, while that state is still there.
    for (QObject* watched : std::initializer_list<QObject*> {
             display_, pages_, folderList_, folderList_->viewport(), client_, bar_ })
        watched->removeEventFilter(this);
    for (QPushButton* button : Buttons())
        button->removeEventFilter(this);
    delete takeCentralWidget();
}

void MainWindow::BuildControls(QWidget* client)
{
    // The dark bars are only background; screen readers pass over them as fillers.
    // The titles on them are labels, and name the panes they stand over.
    for (std::size_t i = 0; i < captions_.size(); i += 2) {
        auto* bar = new QWidget(client);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor(64, 64, 64));
        bar->setPalette(palette);
        captions_[i] = bar;
    }
    const std::array<QString, 3> titles {
        //: The title over the list of the current page's ten folders.
        tr("ページ内フォルダ"),
        //: The title over the four buttons (delete, fit, move/copy, lock).
        tr("機能"),
        //: The title over the list of pages.
        tr("ページ一覧"),
    };
    std::array<QLabel*, 3> titleLabels {};
    for (std::size_t t = 0; t < titles.size(); ++t) {
        auto* label = new QLabel(titles[t], client);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A palette, not a style sheet: a label with a style sheet of its own costs the
        // start-up a style of its own.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(192, 192, 192));
        label->setPalette(palette);
        captions_[2 * t + 1] = titleLabels[t] = label;
    }
    folderList_ = new PaneList(client);
    //: Button: deletes the picture on show (to the trash unless the options say otherwise).
    comDelete_ = Button(tr("画像削除"), client);
    //: Button: switches between fitting the picture to the window and its actual size.
    comResize_ = Button(tr("引き伸ばし"), client);
    //: Button: switches between moving and copying pictures into the folders.
    comChangeTrans_ = Button(tr("転送切替"), client);
    //: Button: locks the keys that move, copy or delete pictures, and unlocks them.
    comLock_ = Button(tr("転送ロック"), client);
    pages_ = new PaneList(client);
    comSwapUp_ = Button(QStringLiteral("▲"), client);
    comSwapDown_ = Button(QStringLiteral("▼"), client);
    //: Button under the page list: adds a new page.
    comAddPage_ = Button(tr("新規"), client);
    //: Button under the page list: deletes the current page.
    comDelPage_ = Button(tr("削除"), client);
    display_ = new PictureViewWidget(browser_->Display(), client);
    display_->setAcceptDrops(true);
    filmstripWidget_ = new FilmstripWidget(client);
    //: What a screen reader calls the row of thumbnails along the bottom of the view.
    filmstripWidget_->setAccessibleName(tr("フィルムストリップ"));
    filmstripWidget_->hide();
    statusLine_ = new StatusLine(client);
    statusLine_->setObjectName(QStringLiteral("Bar"));
    bar_ = statusLine_->Text();
    bar_->setObjectName(QStringLiteral("BarText"));
    bar_->setAcceptDrops(true);
    lastAction_ = statusLine_->LastAction();
    lastActionTimer_ = new QTimer(this);
    lastActionTimer_->setSingleShot(true);
    constexpr int kLastActionShownMs = 4000;
    lastActionTimer_->setInterval(kLastActionShownMs);
    connect(lastActionTimer_, &QTimer::timeout, lastAction_, &QLabel::hide);
    folderList_->setObjectName(QStringLiteral("FolderList"));
    pages_->setObjectName(QStringLiteral("Pages"));
    display_->setObjectName(QStringLiteral("Display"));
    // What a screen reader calls them.
    titleLabels[0]->setBuddy(folderList_);
    titleLabels[2]->setBuddy(pages_);
    folderList_->setAccessibleName(titles[0]);
    pages_->setAccessibleName(titles[2]);
    //: What a screen reader calls the view that shows the picture.
    display_->setAccessibleName(tr("画像"));
    comLock_->setObjectName(QStringLiteral("comLock"));
    comChangeTrans_->setObjectName(QStringLiteral("comChangeTrans"));
    comDelete_->setObjectName(QStringLiteral("comDelete"));
    comResize_->setObjectName(QStringLiteral("comResize"));
    comSwapUp_->setObjectName(QStringLiteral("comSwapUp"));
    comSwapDown_->setObjectName(QStringLiteral("comSwapDown"));
    comAddPage_->setObjectName(QStringLiteral("comAddPage"));
    comDelPage_->setObjectName(QStringLiteral("comDelPage"));
    // The page buttons show arrows and short words; a screen reader says what they do,
    // and every button tells the key or menu that does the same from anywhere.
    //: What a screen reader calls the ▲ button: moves the current page up the list.
    comSwapUp_->setAccessibleName(tr("ページを上へ"));
    //: What a screen reader calls the ▼ button: moves the current page down the list.
    comSwapDown_->setAccessibleName(tr("ページを下へ"));
    //: What a screen reader calls the button that adds a page.
    comAddPage_->setAccessibleName(tr("新しいページ"));
    //: What a screen reader calls the button that deletes the current page.
    comDelPage_->setAccessibleName(tr("ページを削除"));
    //: A screen reader's description of a button: the key that does the same.
    comDelete_->setAccessibleDescription(tr("Delete キー"));
    //: A screen reader's description of a button: the key that does the same.
    comResize_->setAccessibleDescription(tr("Enter キー"));
    //: A screen reader's description of a button: the keys that do the same.
    comChangeTrans_->setAccessibleDescription(tr("M キー / C キー"));
    //: A screen reader's description of a button: the key that does the same.
    comLock_->setAccessibleDescription(tr("L キー"));
    //: A screen reader's description of the page buttons: the menu that does the same,
    //: and its access key, which must match the Page menu's.
    const QString pageMenu = tr("ページ メニュー (Alt+P)");
    for (QPushButton* button : { comSwapUp_, comSwapDown_, comAddPage_, comDelPage_ })
        button->setAccessibleDescription(pageMenu);
    // The view takes the focus from Tab as well as from a click. Tab goes through the
    // controls as they stand: down the left column, then the view.
    display_->setFocusPolicy(Qt::StrongFocus);
    const std::array<QWidget*, 11> tabOrder { folderList_, comDelete_, comResize_, comChangeTrans_,
        comLock_, pages_, comSwapUp_, comSwapDown_, comAddPage_, comDelPage_, display_ };
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // The caption bars are drawn after the lists so that they lie on top of them.
    for (QWidget* caption : captions_)
        caption->raise();
}

void MainWindow::BuildMenus(UserPrompts& prompts)
{
    // Each menu's access keys are its own; those of the menu bar differ from one another.
    //: Menu bar.
    QMenu* file = menuBar()->addMenu(tr("ファイル(&F)"));
    //: File menu: opens one picture, and its folder as the source folder.
    file->addAction(tr("ファイルを開く(&O)"), this, [this] { openCommands_->m_OpenFile_Click(); });
    //: File menu: opens a folder of pictures as the source folder.
    file->addAction(
        tr("フォルダを開く(&H)"), this, [this] { openCommands_->m_OpenFolder_Click(); });
    file->addSeparator();
    //: File menu: closes the window and ends the program.
    file->addAction(tr("閉じる(&Q)"), this, [this] { close(); });

    //: Menu bar.
    QMenu* edit = menuBar()->addMenu(tr("編集(&E)"));
    //: Edit menu, before anything can be undone; afterwards the entry names what it undoes.
    undoAction_ = edit->addAction(tr("元に戻す(&U)"), this, [this] {
        undo_->UndoNewest();
        RefreshUndoAction();
    });
    // Once per press, whatever the transfer lock says; a held Ctrl+Z does not repeat.
    undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoAction_->setAutoRepeat(false);
    // The window holds it too, so that Ctrl+Z works with the menus hidden (F11).
    addAction(undoAction_);

    // Everything the page buttons and right clicks do, for the keyboard.
    //: Menu bar. Its access key is also named in the page buttons' description.
    QMenu* pageMenu = menuBar()->addMenu(tr("ページ(&P)"));
    //: Page menu: adds a page after the current one.
    pageMenu->addAction(tr("新しいページ(&N)"), this, [this] { pageButtons_->comAddPage_Click(); });
    //: Page menu: deletes the current page.
    pageMenu->addAction(tr("ページを削除(&D)"), this, [this] { pageButtons_->comDelPage_Click(); });
    //: Page menu: opens the dialog that renames the current page.
    pageMenu->addAction(tr("ページ名を変更(&R)..."), this, [this] { OpenPageEditor(); });
    //: Page menu: moves the current page one place up the page list.
    pageMenu->addAction(tr("ページを上へ(&U)"), this, [this] { pageButtons_->comSwapUp_Click(); });
    //: Page menu: moves the current page one place down the page list.
    pageMenu->addAction(
        tr("ページを下へ(&W)"), this, [this] { pageButtons_->comSwapDown_Click(); });
    pageMenu->addSeparator();
    //: Page menu: a submenu of the page's ten slots; each opens the folder editor for
    //: that slot (its name and destination folder).
    QMenu* slotMenu = pageMenu->addMenu(tr("フォルダ設定(&E)"));
    // The ten slots of the page current when the menu opens.
    connect(slotMenu, &QMenu::aboutToShow, this, [this, slotMenu] {
        slotMenu->clear();
        const int page = context_->Pages.CurrentPage;
        for (int s = 0; s < SlotsPerPage; ++s) {
            QString name = ShownName(context_->Slots.Slot(page, s).FolderName);
            name.replace(u'&', QStringLiteral("&&"));
            slotMenu->addAction(QStringLiteral("&%1. %2").arg(s).arg(name), this, [this, s] {
                if (OpenFolderEditor(s))
                    RefreshFolderList();
            });
        }
    });

    //: Menu bar.
    QMenu* settings = menuBar()->addMenu(tr("設定(&O)"));
    //: Settings menu: opens the options dialog.
    settings->addAction(tr("オプション(&O)"), this, [this, &prompts] {
        OptionDialog dialog(*context_, stores_->Settings);
        dialog.Form_Load();
        const int upright = context_->Options.ExifOrientation;
        const int shots = context_->Options.GroupShotFiles;
        prompts.ShowOptionDialog(dialog);
        if (context_->Options.GroupShotFiles != shots) {
            browser_->ListAgain();
            UpdateStatus();
        }
        // The picture on show turns at once when the user changes how pictures stand.
        const ImageList& list = context_->State.Images;
        if (context_->Options.ExifOrientation != upright && list.CurrentIndex >= 1) {
            browser_->LoadImage(list.ImagePath(list.CurrentIndex));
            UpdateStatus();
        }
    });
    settings->addSeparator();
    //: Settings menu: opens the window that lists every key and mouse action (F1).
    QAction* help = helpAction_ = settings->addAction(tr("キーとマウスの操作(&K)"), this, [this] {
        if (help_ == nullptr)
            help_ = new HelpWindow(this);
        help_->SetText(
            HelpWindow::HelpText(keyRouting_->Bindings(), context_->Options.CursorKeyMode));
        help_->show();
        help_->raise();
        help_->activateWindow();
    });
    help->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(help);
    //: Settings menu: opens the key editor, which sets the keys of every action.
    settings->addAction(tr("キーの設定(&S)..."), this, [this] { OpenKeyEditor(); });
    //: Settings menu: shows the program's version and copyright.
    settings->addAction(tr("バージョン情報(&V)"), this,
        [&prompts] { prompts.ShowMessage(AboutText(), QStringLiteral("Vorn(Tidyframe)")); });
}

QString MainWindow::AboutText()
{
    //: The About box: the program's name and version, and its copyright.
    return tr("Vorn ver1.11\nCopyright (C) 2026 The Vorn developers");
}

void MainWindow::WireControls()
{
    for (QObject* keyed : { static_cast<QObject*>(display_), static_cast<QObject*>(pages_),
             static_cast<QObject*>(folderList_) })
        keyed->installEventFilter(this);
    for (QPushButton* button : Buttons())
        button->installEventFilter(this);
    client_->installEventFilter(this);
    bar_->installEventFilter(this);

    connect(comLock_, &QPushButton::clicked, this, [this] { keys_->comLock_Click(); });
    connect(
        comChangeTrans_, &QPushButton::clicked, this, [this] { keys_->comChangeTrans_Click(); });
    connect(comDelete_, &QPushButton::clicked, this, [this] { keys_->comDelete_Click(); });
    connect(comResize_, &QPushButton::clicked, this, [this] { keys_->comResize_Click(); });
    connect(comAddPage_, &QPushButton::clicked, this, [this] { pageButtons_->comAddPage_Click(); });
    connect(comDelPage_, &QPushButton::clicked, this, [this] { pageButtons_->comDelPage_Click(); });
    connect(comSwapUp_, &QPushButton::clicked, this, [this] { pageButtons_->comSwapUp_Click(); });
    connect(
        comSwapDown_, &QPushButton::clicked, this, [this] { pageButtons_->comSwapDown_Click(); });
    folderList_->setAcceptDrops(true);
    folderList_->viewport()->setAcceptDrops(true);
    folderList_->viewport()->installEventFilter(this);

    display_->OnMousePress = [this](int button, int shift, QPointF at) {
        navigation_->Display_MouseDown(button, shift, at.x(), at.y());
    };
    display_->OnMouseMove = [this](int buttons, int shift, QPointF at) {
        navigation_->Display_MouseMove(buttons, shift, at.x(), at.y());
    };
    display_->OnMouseRelease = [this](int button, int shift, QPointF at) {
        navigation_->Display_MouseUp(button, shift, at.x(), at.y());
    };
    // Ctrl and the wheel zoom around the pointer; the wheel alone does nothing, as before.
    display_->OnWheel = [this](int steps, int shift, QPointF at) {
        if (shift != 2)
            return;
        for (int step = 0; step < std::abs(steps); ++step)
            navigation_->Zoom(steps > 0 ? +1 : -1, at);
    };

    MainWindowState& state = context_->State;
    folderList_->OnPress = [this, &state](int button, int shift, int row) {
        state.MouseButton = button;
        state.MouseShift = shift;
        if (button != 1 && button != 2 && button != 4)
            return;
        folderList_->setFocus();
        state.FolderHit = row >= 0;
        if (row >= 0)
            folderList_->SelectRow(row);
    };
    folderList_->OnClick = [this, &state](int /*button*/, int shift, int /*row*/) {
        state.MouseShift = shift;
        keys_->FolderList_Click(folderList_->currentRow());
    };
    folderList_->OnFocus = [&state](bool focused) { state.FocusPane = focused ? 1 : 0; };

    pages_->OnHover = [this, &state] {
        if (state.FocusPane != 2)
            pages_->setFocus();
    };
    pages_->OnPress = [this](int /*button*/, int /*shift*/, int row) {
        if (row < 0)
            return;
        pages_->SelectRow(row);
        SelectPage(*context_, *this, row);
        RefreshFolderList();
    };
    pages_->OnClick = [this](int button, int /*shift*/, int row) {
        // A right click makes the page current (the press did) and opens its editor.
        if (button == 2 && row >= 0)
            OpenPageEditor();
    };
    pages_->OnFocus = [&state](bool focused) { state.FocusPane = focused ? 2 : 0; };
}

void MainWindow::LayOut()
{
    if (!isMinimized()) {
        MainWindowGeometry g = pictureAlone_ ? LayOutPictureAlone(client_->size())
                                             : LayOutMainWindow(client_->size());
        for (std::size_t i = 0; i < captions_.size(); ++i)
            captions_[i]->setGeometry(g.FolderCaption[i]);
        folderList_->setGeometry(g.FolderList);
        comDelete_->setGeometry(g.comDelete);
        comResize_->setGeometry(g.comResize);
        comChangeTrans_->setGeometry(g.comChangeTrans);
        comLock_->setGeometry(g.comLock);
        pages_->setGeometry(g.Pages);
        comSwapUp_->setGeometry(g.comSwapUp);
        comSwapDown_->setGeometry(g.comSwapDown);
        comAddPage_->setGeometry(g.comAddPage);
        comDelPage_->setGeometry(g.comDelPage);
        const bool strip = context_->Options.ShowFilmstrip == 1;
        if (strip)
            filmstripWidget_->setGeometry(FilmstripWidget::TakeRow(g.Display));
        filmstripWidget_->setVisible(strip);
        display_->setGeometry(g.Display);
        statusLine_->setGeometry(g.Bar);
        fileWorkPanel_->setGeometry(g.Bar);
        const qreal ratio = display_->devicePixelRatioF();
        browser_->Display().Resize(g.Display.size() * ratio, ratio);
        navigation_->KeepPictureInView();
    }
    browser_->DrawPicture(1);
    if (filmstrip_ != nullptr)
        filmstrip_->Refresh(filmstripWidget_->isVisible());
}

void MainWindow::ShowAsPlaced()
{
    switch (showState_) {
    case WindowPlacement::Maximized: showMaximized(); break;
    case WindowPlacement::Minimized: showMinimized(); break;
    default: show(); break;
    }
    placed_ = true;
    // After the request to show the window: no key reaches it before it maps.
    const KeyRepeatFacts repeat = UseDetectableAutoRepeat();
    if (repeat.longestGap)
        input_->SetLongestRepeatGap(*repeat.longestGap);
    if (panesPending_)
        FillPanes();
    pages_->setFocus();
}

// The option file keeps the window's rectangle in screen pixels, as the platform counts
// them, whatever the screens' scale; the window itself is placed in Qt's scaled points.
WindowPlacement MainWindow::QueryPlacement() const
{
    const bool restorable
        = windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    QRect rect = restorable && normalGeometry().isValid() ? normalGeometry() : geometry();
    const QScreen* on = QGuiApplication::screenAt(rect.center());
    if (on == nullptr)
        on = screen();
    if (on != nullptr)
        rect = ToScreenPixels(rect, on->geometry().topLeft(), on->devicePixelRatio());
    int show = WindowPlacement::Normal;
    if (windowState() & Qt::WindowMinimized)
        show = WindowPlacement::Minimized;
    else if ((windowState() & Qt::WindowMaximized) || (pictureAlone_ && maximizedBeforeAlone_))
        show = WindowPlacement::Maximized;
    return { rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
        show };
}

void MainWindow::ApplyPlacement(const WindowPlacement& placement)
{
    showState_ = placement.Show;
    const QRect rect(placement.Left, placement.Top, placement.Right - placement.Left,
        placement.Bottom - placement.Top);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // A window remembered on a monitor that is no longer attached, pushed off the edge,
    // or larger than its screen (saved at a smaller scale) comes back wholly onto the
    // screen it lands on. Each screen is measured in its own pixels, like the rectangle.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        setGeometry(rect);
        return;
    }
    QList<QRect> areas;
    for (const QScreen* screen : screens)
        areas << ToScreenPixels(
            screen->availableGeometry(), screen->geometry().topLeft(), screen->devicePixelRatio());
    const QRect placed = PlaceOnScreens(rect, areas);
    const QScreen* on = screens.first();
    qint64 mostShown = -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect shown = areas[i].intersected(placed);
        const qint64 area = qint64(shown.width()) * shown.height();
        if (area > mostShown) {
            on = screens[i];
            mostShown = area;
        }
    }
    setGeometry(FromScreenPixels(placed, on->geometry().topLeft(), on->devicePixelRatio()));
}

QRect MainWindow::AvailableArea() const
{
    const QScreen* opensOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return opensOn != nullptr ? opensOn->availableGeometry() : QRect();
}

void MainWindow::RefreshView()
{
    // update() only schedules a repaint; the picture is painted when control returns to the event
    // loop.
    display_->update();
    DescribeView();
}

void MainWindow::DescribeView()
{
    // The view tells a screen reader which picture it shows, or what it says instead
    // (that the picture is on its way, or why it cannot be shown).
    const ImageList& list = context_->State.Images;
    QString description = browser_->Display().Notice();
    if (description.isEmpty() && list.CurrentIndex >= 1)
        description = ShownFileName(list.ImageName(list.CurrentIndex));
    if (description.isEmpty())
        description = display_->Hint();
    if (description.isEmpty())
        //: What a screen reader says of the view when no picture is shown.
        description = tr("画像なし");
    description.replace(u'\n', u' ');
    if (display_->accessibleDescription() != description)
        display_->setAccessibleDescription(description);
}

bool MainWindow::IsWindowNormal() const
{
    return (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        == 0;
}

std::optional<QPointF> MainWindow::PointerOnView() const
{
    return display_->PointerPosition();
}

void MainWindow::UpdateStatus()
{
    statusLine_->SetText(
        ComposeStatusLine(context_->State, context_->Pages, context_->Slots, QLocale::system()));
    if (const auto title
        = StatusTitle(windowTitle(), ShownFileName(context_->State.Images.SourceFolder)))
        setWindowTitle(*title);
    // Until a folder is open the view says how to open one, in words and on screen, and
    // which key shows the list of keys.
    QString hint;
    if (context_->State.Images.SourceFolder.isEmpty()) {
        const QList<QKeySequence> help = keyRouting_->KeysOf(KeyAction::Help);
        hint = help.isEmpty()
            //: Shown in the empty view until a folder is open, when no key opens the list
            //: of keys.
            ? tr("フォルダを開くか、ここにドロップしてください")
            //: Shown in the empty view until a folder is open; %1 (F1) opens the list of
            //: keys.
            : tr("フォルダを開くか、ここにドロップしてください\n%1: キー一覧")
                  .arg(KeyText::Of(help.first()[0]));
    }
    display_->SetHint(hint);
    DescribeView();
    // The list or its current entry may have changed; a strip the options turned on
    // or off since the window was laid out is laid out first.
    if (filmstrip_ != nullptr) {
        if (filmstripWidget_->isHidden() == (context_->Options.ShowFilmstrip == 1))
            LayOut();
        else
            filmstrip_->Refresh(!filmstripWidget_->isHidden());
    }
}

void MainWindow::ShowFilmstrip(bool /*shown*/)
{
    LayOut();
}

QString MainWindow::StatusText() const
{
    return bar_->text();
}

void MainWindow::FillPanes()
{
    // Laying out every page's row takes longer than the rest of the window, and the
    // rows are first drawn after the window has been mapped: so at start-up they are
    // filled right after the request to show it, before anything is painted.
    if (!placed_) {
        panesPending_ = true;
        return;
    }
    panesPending_ = false;
    const PageTable& pages = context_->Pages;
    pages_->clear();
    for (int i = 0; i < pages.PageCount; ++i)
        pages_->addItem(ShownName(pages.PageNames.at(std::size_t(i))));
    for (const int page : FillPanesSelections(pages.CurrentPage, pages.PageCount))
        pages_->SelectRow(page);

    folderList_->clear();
    for (int s = 0; s < SlotsPerPage; ++s)
        folderList_->addItem(QString());
    RefreshFolderList();
}

void MainWindow::ShowCurrentPage()
{
    pages_->SelectRow(context_->Pages.CurrentPage);
    RefreshFolderList();
}

// Moves the highlight alone. The folder rows go on showing the slots they had until
// RefreshFolderList or ShowCurrentPage runs.
void MainWindow::SelectPageRow(int page)
{
    pages_->SelectRow(page);
}

void MainWindow::RefreshFolderList()
{
    const int page = context_->Pages.CurrentPage;
    for (int s = 0; s < SlotsPerPage && s < folderList_->count(); ++s) {
        const DestinationSlot& slot = context_->Slots.Slot(page, s);
        const QString number = SlotNumberText(s);
        const QString name = ShownName(slot.FolderName);
        QListWidgetItem* row = folderList_->item(s);
        row->setText(number + name);
        // A row without a name shows only its number; a screen reader says whether the
        // slot is free or which folder it sends to.
        QVariant spoken;
        if (name.isEmpty())
            spoken = number
                //: What a screen reader says after the number of a slot with no folder.
                + (slot.FolderPath.isEmpty() ? tr("未登録") : ShownFileName(slot.FolderPath));
        if (row->data(Qt::AccessibleTextRole) != spoken)
            row->setData(Qt::AccessibleTextRole, spoken);
    }
}

void MainWindow::FocusPageList()
{
    pages_->setFocus();
}

bool MainWindow::OpenFolderEditor(int slot)
{
    context_->EditSlot = slot;
    FolderEditor editor(
        *context_, stores_->PageStore, stores_->Settings, [this](const DestinationSlot& edited) {
            return NextNumberedNameOnShow(*context_, edited);
        });
    editor.Form_Load();
    context_->Prompts.ShowFolderEditor(editor);
    return context_->EditorResult == 1;
}

void MainWindow::OpenPageEditor()
{
    PageEditor editor(*context_, stores_->PageStore);
    editor.Form_Load();
    context_->Prompts.ShowPageEditor(editor);
    // The new name comes from the current page but is written to the highlighted row, so the two
    // must agree here; a press on a page row makes them agree before the editor opens.
    if (context_->EditorResult == 1 && pages_->currentItem() != nullptr)
        pages_->currentItem()->setText(
            ShownName(context_->Pages.PageNames.at(std::size_t(context_->Pages.CurrentPage))));
}

// Brings the window forward and queues the path. An empty path only brings it forward, though
// paths already waiting are still tried.
void MainWindow::OpenHandedOver(const QString& path)
{
    // Only the minimised flag is cleared, so a window that was maximised before comes back
    // maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    if (!path.isEmpty())
        pendingHandOvers_.append(path);
    OpenPendingHandOvers();
}

void MainWindow::OpenPendingHandOvers()
{
    // Several timers can be under way at once. If A and B arrive during a copy, the first timer to
    // find the program free opens B and empties the list, and the other one stops here.
    if (pendingHandOvers_.isEmpty())
        return;
    constexpr int kDialogCheckMs = 200;
    // Not in the middle of a dialog or a copy, nor before the keys pressed meanwhile.
    if (QApplication::activeModalWidget() != nullptr || input_->IsHolding() || !input_->IsEmpty()) {
        // Tries again every 200 ms until the program is free. Start-up counts as holding too, so a
        // path handed over early waits for the plug-ins. With the window as the timer's context, a
        // pending call is dropped when the window goes.
        QTimer::singleShot(kDialogCheckMs, this, &MainWindow::OpenPendingHandOvers);
        return;
    }
    // Only the last matters: each opening replaces the source folder.
    const QString path = pendingHandOvers_.takeLast();
    // Emptied before the opening, which may show a message and let events run: a path handed over
    // during that time stays queued as a new request.
    pendingHandOvers_.clear();
    lifecycle_->OpenCommandLinePath(path);
    UpdateStatus();
}

void MainWindow::ShowLastAction(const QString& text)
{
    // The undo entry is refreshed even for an empty text, which otherwise only hides the label.
    RefreshUndoAction();
    if (text.isEmpty()) {
        lastAction_->hide();
        return;
    }
    statusLine_->ShowLastAction(text + u' ');
    // Starting a running timer begins its 4000 ms again: a second text shown after 3000 ms stays
    // until 7000 ms.
    lastActionTimer_->start();
}

// Must not run before start-up is over, because the undo history may not be asked until then.
// Disabling the action also disables its shortcut, so Ctrl+Z does nothing when there is nothing to
// undo.
void MainWindow::RefreshUndoAction()
{
    undoAction_->setText(undo_->MenuText());
    undoAction_->setEnabled(undo_->CanUndo());
}

void MainWindow::ApplyKeyBindings()
{
    undoAction_->setShortcuts(keyRouting_->KeysOf(KeyAction::Undo));
    helpAction_->setShortcuts(keyRouting_->KeysOf(KeyAction::Help));
    // What a screen reader says of the buttons names the keys as they are now.
    const std::array<std::pair<QPushButton*, QList<int>>, 4> buttons { {
        { comDelete_, { KeyAction::Delete } },
        { comResize_, { KeyAction::FitOrActualSize } },
        { comChangeTrans_, { KeyAction::MoveMode, KeyAction::CopyMode } },
        { comLock_, { KeyAction::ToggleLock } },
    } };
    for (const auto& [button, actions] : buttons) {
        // The description BuildControls gave it is the one for the usual keys.
        if (button->property("usualKeys").isNull())
            button->setProperty("usualKeys", button->accessibleDescription());
        if (keyRouting_->Bindings().IsEmpty()) {
            button->setAccessibleDescription(button->property("usualKeys").toString());
            continue;
        }
        QStringList keys;
        for (const int action : actions) {
            for (const QKeySequence& key : keyRouting_->KeysOf(action))
                //: A screen reader's description of a button: a key that does the same.
                keys << tr("%1 キー").arg(KeyText::Of(key[0]));
        }
        button->setAccessibleDescription(keys.join(QStringLiteral(" / ")));
    }
    if (help_ != nullptr)
        help_->SetText(
            HelpWindow::HelpText(keyRouting_->Bindings(), context_->Options.CursorKeyMode));
}

void MainWindow::OpenKeyEditor()
{
    const KeyBindingsFile file(context_->ConfigFolder);
    KeyEditor editor(keyRouting_->Bindings(), context_->Options.CursorKeyMode,
        [this, &file](const KeyBindings& chosen) { return file.Save(chosen, context_->Prompts); });
    context_->Prompts.ShowKeyEditor(editor);
    if (!editor.Accepted())
        return;
    keyRouting_->SetBindings(editor.Result());
    ApplyKeyBindings();
    UpdateStatus();
}

// Changes the number of rows at the end and rewrites the texts in place, where FillPanes would
// clear the list. With 5 rows and 3 pages, rows 4 and 3 go and the highlight on an earlier row
// stays.
void MainWindow::RefreshPageRows()
{
    const PageTable& pages = context_->Pages;
    while (pages_->count() > pages.PageCount)
        delete pages_->takeItem(pages_->count() - 1);
    while (pages_->count() < pages.PageCount)
        pages_->addItem(QString());
    for (int i = 0; i < pages.PageCount; ++i)
        pages_->item(i)->setText(ShownName(pages.PageNames.at(std::size_t(i))));
}

// Row -1 matches no row and so clears the mark everywhere; an empty brush gives a row back its
// normal background.
void MainWindow::MarkDropRow(int row)
{
    for (int i = 0; i < folderList_->count(); ++i)
        folderList_->item(i)->setBackground(
            i == row ? palette().brush(QPalette::Highlight) : QBrush());
}

bool MainWindow::HandleFolderListDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Its position
        // is relative to the viewport, as itemAt expects.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QListWidgetItem* under = folderList_->itemAt(drag->position().toPoint());
        MarkDropRow(under == nullptr ? -1 : folderList_->row(under));
        // Only a folder can be registered; only the first dropped item counts.
        if (drag->mimeData() != nullptr && DroppedFolder(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragLeave: MarkDropRow(-1); return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // No leave event follows a drop, so the mark has to be cleared here as well.
        MarkDropRow(-1);
        const QListWidgetItem* under = folderList_->itemAt(drop->position().toPoint());
        const std::optional<QString> folder
            = drop->mimeData() != nullptr ? DroppedFolder(*drop->mimeData()) : std::nullopt;
        // A drop where no row is under the pointer registers nothing.
        if (under == nullptr || !folder)
            return true;
        // Rows are made in slot order, so the row number is the slot number on the current page.
        const int slot = folderList_->row(under);
        RegisterDroppedFolder(*context_, stores_->PageStore, stores_->Settings, slot, *folder);
        RefreshFolderList();
        folderList_->SelectRow(slot);
        drop->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

void MainWindow::ShowPictureAlone(bool alone)
{
    if (alone == pictureAlone_)
        return;
    pictureAlone_ = alone;
    if (alone) {
        maximizedBeforeAlone_ = isMaximized();
        focusBeforeAlone_ = QApplication::focusWidget();
    }
    menuBar()->setVisible(!alone);
    for (QWidget* pane : std::initializer_list<QWidget*> { folderList_, pages_ })
        pane->setVisible(!alone);
    for (QWidget* caption : captions_)
        caption->setVisible(!alone);
    for (QPushButton* button : Buttons())
        button->setVisible(!alone);
    if (alone) {
        // The keys go on to the view, which sends them where the panes would.
        display_->setFocus();
        showFullScreen();
    } else {
        if (maximizedBeforeAlone_)
            showMaximized();
        else
            showNormal();
        if (focusBeforeAlone_ != nullptr)
            focusBeforeAlone_->setFocus();
    }
    LayOut();
}

bool MainWindow::HandleKey(QKeyEvent* event)
{
    // F11 shows the picture alone and back; Escape also comes back. Neither reaches the
    // sorting keys, which never used them (Escape that cancels a long copy is taken
    // before it gets here).
    // A key the user gave an action arrives as that action's own key.
    const RoutedKey routed = keyRouting_->Route(*event);
    if (routed.Dead)
        return true;
    const bool plain = (routed.Modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (routed.Key == Qt::Key_F11 || (routed.Key == Qt::Key_Escape && pictureAlone_))) {
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            ShowPictureAlone(routed.Key == Qt::Key_F11 && !pictureAlone_);
        return true;
    }
    const VirtualKey key = TranslateKey(routed.Key, routed.Modifiers, routed.NativeScanCode);
    if (event->type() == QEvent::KeyPress) {
        // Repeats that piled up while a step was being drawn are dropped, so letting go
        // of Space stops at the picture on screen.
        if (event->isAutoRepeat() && event->timestamp() < busyUntil_)
            return true;
        QElapsedTimer busy;
        busy.start();
        keys_->Picture1_KeyDown(key.Code, key.Mask, event->isAutoRepeat());
        busyUntil_ = event->timestamp() + quint64(busy.elapsed());
    } else if (!event->isAutoRepeat()) {
        // A held key repeats its press and release; only the real release acts, so
        // holding a digit transfers once.
        keys_->Picture1_KeyUp(key.Code, key.Mask);
    }
    // The lists never act on a key themselves, Alt or not: a highlight moved by Alt+End
    // would show one page while the digits send pictures into another. The menus'
    // access keys are shortcuts, which Qt takes before any key press is delivered.
    return true;
}

// Serves the picture, the status text and the window itself. It returns true for a refused drag
// too, so that the widget does not go on to handle it; other event types return false and take
// their usual course.
bool MainWindow::HandleDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Until the plug-ins have answered the program does not know which files are
        // pictures, and the start folder is still to open.
        if (!startingUp_ && drag->mimeData() != nullptr
            && openCommands_->DropPath(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // startingUp_ is tested first so that Drop, which does the opening, is not called during
        // start-up. DropPath above only finds out whether there is something to open.
        if (!startingUp_ && drop->mimeData() != nullptr && openCommands_->Drop(*drop->mimeData()))
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    default: return false;
    }
}

bool MainWindow::IsFocusKey(const QKeyEvent& event)
{
    // Tab and Shift+Tab move the focus, as in any window; no command uses them.
    return event.type() == QEvent::KeyPress
        && (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
        && (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
}

std::array<QPushButton*, 8> MainWindow::Buttons() const
{
    return { comDelete_, comResize_, comChangeTrans_, comLock_, comSwapUp_, comSwapDown_,
        comAddPage_, comDelPage_ };
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const auto buttons = Buttons();
    const bool keyed = watched == display_ || watched == pages_ || watched == folderList_
        || std::find(buttons.begin(), buttons.end(), watched) != buttons.end();
    if (keyed && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        if (IsFocusKey(*static_cast<QKeyEvent*>(event)))
            return false;
        return HandleKey(static_cast<QKeyEvent*>(event));
    }
    if ((watched == display_ || watched == bar_) && HandleDrag(event))
        return true;
    if (watched == folderList_->viewport() && HandleFolderListDrag(event))
        return true;
    if (watched == client_ && type == QEvent::Resize)
        LayOut();
    return QMainWindow::eventFilter(watched, event);
}

// Takes the keys that reach the window when none of the three filtered panes has the focus, so
// they act the same from anywhere.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    HandleKey(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    HandleKey(event);
}

// Qt offers a drag to the nearest parent that accepts drops, so one over a button or a caption
// arrives here.
void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    HandleDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    HandleDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    HandleDrag(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising and restoring do not always resize the client area; the layout rule
    // runs (and redraws) either way.
    if (event->type() == QEvent::WindowStateChange) {
        // The window manager may end full screen itself: the panes come back with it.
        if (pictureAlone_ && !isFullScreen() && !isMinimized())
            ShowPictureAlone(false);
        LayOut();
    }
}

void MainWindow::CloseAsAsked()
{
    if (closeAsked_ == nullptr) {
        closeAsked_ = new QTimer(this);
        closeAsked_->setInterval(kCancelDialogsEveryMs);
        connect(closeAsked_, &QTimer::timeout, this, &MainWindow::CloseAsAsked);
        closeAsked_->start();
    }
    // A dialog's loop ends only once the event that cancelled it has been handled, so the
    // window closes on a later turn; closing it under an open dialog would end the
    // program inside the command that opened the dialog.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!std::exchange(closeSent_, true))
        close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        unloaded_ = true;
        lifecycle_->Form_Unload();
    }
    // Closed: what opens from here on is no longer in the way of a close asked for.
    if (closeAsked_ != nullptr)
        closeAsked_->stop();
    event->accept();
}

} // namespace vorn
