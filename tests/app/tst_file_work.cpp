// Input goes through the window system's side of Qt, as a real keyboard's and mouse's
// does: that is where the program holds it back while a file is copied.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/FileWorkPanel.h"
#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "app/QtFileWork.h"
#include "core/ProgramContext.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace vorn;
using namespace vorn::test;

namespace {

// The real file operations, made slow: a copy or move takes `slowMs`, reporting its
// progress and giving up when asked to, before it is done for real.
class SlowFiles final : public FileOperations {
public:
    FileOpResult CopyFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite, CopyProgress* progress) override
    {
        if (!Dawdle(progress))
            return { FileOpError::Cancelled, {} };
        return real.CopyFile(source, target, overwrite, progress);
    }
    FileOpResult MoveFile(const QString& source, const QString& target,
        const std::optional<Overwrite>& overwrite, CopyProgress* progress) override
    {
        if (!Dawdle(progress))
            return { FileOpError::Cancelled, {} };
        return real.MoveFile(source, target, overwrite, progress);
    }
    FileOpResult TrashFile(const QString& path) override { return real.TrashFile(path); }
    FileOpResult RemoveFile(const QString& path) override { return real.RemoveFile(path); }
    FileOpResult RestoreFromTrash(const QString& path, const TrashedItem& item) override
    {
        return real.RestoreFromTrash(path, item);
    }
    FileOpResult PurgeFromTrash(const QString& path, const TrashedItem& item) override
    {
        return real.PurgeFromTrash(path, item);
    }

    int slowMs = 0;

private:
    bool Dawdle(CopyProgress* progress)
    {
        constexpr int kSliceMs = 10;
        if (progress != nullptr)
            progress->Total = slowMs;
        for (int spent = 0; spent < slowMs; spent += kSliceMs) {
            if (progress != nullptr && progress->Cancel)
                return false;
            QThread::msleep(kSliceMs);
            if (progress != nullptr)
                progress->Done = spent;
        }
        return true;
    }

    SystemFileOperations real;
};

// The real window over five pictures, with slot 1 of the first page pointing at "one".
struct Sorting {
    explicit Sorting(BackgroundListing::Lister lister = {})
    {
        seams.Files = &files;
        seams.Lister = std::move(lister);
        qputenv("XDG_DATA_HOME", QFile::encodeName(base.Path() + "data"));
        source = base.MakeFolder("src");
        for (int i = 1; i <= 5; ++i)
            base.Write(QStringLiteral("src/p%1.jpg").arg(i), Encode(Gradient(8, 8), "bmp"));
        one = base.MakeFolder("one");
        base.MakeFolder("config");
        base.Write("config/設定_ページ.ini", "a\r\n");
        base.Write("config/設定_フォルダ.ini", ("\r\n\r\none\r\n" + one + "\r\n").toUtf8());
        window = std::make_unique<MainWindow>(
            base.Path(), LaunchArguments { { source }, base.Path() }, prompts, seams);
        window->ShowAsPlaced();
        window->activateWindow();
        panel = window->findChild<FileWorkPanel*>("FileWorkPanel");
        // The start folder opens once the window has shown; a slow listing is the
        // test's to wait for.
        if (!seams.Lister)
            QVERIFY(QTest::qWaitFor([this] { return !window->IsStartingUp(); }));
    }

    QWindow* Handle() { return window->windowHandle(); }
    ProgramContext& C() { return window->Context(); }
    QString Status() { return window->StatusText(); }

    // Runs `during` once the operation started by the next key has run for a while.
    void WhileBusy(std::function<void()> during)
    {
        QTimer::singleShot(QtFileWork::kPanelAfterMs + 150, window.get(), std::move(during));
    }

    Sandbox base;
    RecordingPrompts prompts;
    SlowFiles files;
    MainWindowSeams seams;
    std::unique_ptr<MainWindow> window;
    FileWorkPanel* panel = nullptr;
    QString source;
    QString one;
};

} // namespace

class FileWorkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A long move shows its progress while the user looks on: Space steps at once. A
    // digit pressed meanwhile waits for the move and then sends the picture current
    // then, and a Space behind the waiting digit waits behind it, so each key acts on
    // what the keys before it left.
    void theUserLooksOnDuringALongMoveAndSortingWaitsItsTurn()
    {
        Sorting s;
        if (!QTest::qWaitForWindowActive(s.window.get()))
            QSKIP("the window cannot become active on this platform");
        s.files.slowMs = 1200;
        bool shown = false;
        QString label;
        QString stepped;
        QString queued;
        s.WhileBusy([&] {
            shown = s.panel->isVisible();
            label = s.panel->findChild<QLabel*>()->text();
            QTest::keyClick(s.Handle(), Qt::Key_Space);
            stepped = s.Status();
            QTest::keyClick(s.Handle(), Qt::Key_1);
            QTest::keyClick(s.Handle(), Qt::Key_Space);
            queued = s.Status();
        });
        QTest::keyClick(s.Handle(), Qt::Key_1);
        QVERIFY(shown);
        QCOMPARE(label, QStringLiteral("転送中: p1.jpg"));
        QVERIFY2(stepped.startsWith("[移動] 2/5 p2.jpg"), qPrintable(stepped));
        QCOMPARE(queued, stepped);
        // p1 went, and the picture the user stepped to stayed on show.
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QVERIFY2(s.Status().startsWith("[移動] 1/4 p2.jpg"), qPrintable(s.Status()));
        // Then the waiting digit sent p2, and the Space behind it stepped from p3.
        QTRY_COMPARE(s.base.Entries("one"), (QStringList { "p1.jpg", "p2.jpg" }));
        QTRY_VERIFY2(s.Status().startsWith("[移動] 2/3 p4.jpg"), qPrintable(s.Status()));
        QVERIFY(!s.panel->isVisible());
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // A long copy stepped away from leaves no copy mark on the picture stepped to: its
    // digit sends it like any other.
    void aCopyMarkStaysWithItsPicture()
    {
        Sorting s;
        if (!QTest::qWaitForWindowActive(s.window.get()))
            QSKIP("the window cannot become active on this platform");
        s.files.slowMs = 800;
        QTest::keyClick(s.Handle(), Qt::Key_C);
        s.WhileBusy([&] { QTest::keyClick(s.Handle(), Qt::Key_Space); });
        QTest::keyClick(s.Handle(), Qt::Key_1);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QVERIFY(!s.C().State.JustCopied);
        s.files.slowMs = 0;
        QTest::keyClick(s.Handle(), Qt::Key_1);
        QTRY_COMPARE(s.base.Entries("one"), (QStringList { "p1.jpg", "p2.jpg" }));
    }

    // A start folder that takes long to list: the window shows and paints at once, and
    // the folder opens once it is listed; a key pressed meanwhile acts after that.
    void aSlowStartFolderOpensAfterTheWindowShows()
    {
        QElapsedTimer clock;
        clock.start();
        Sorting s([](const QString& folder, const PictureFormats& formats, ShotFiles shots) {
            QThread::msleep(700);
            return ListFolderPictures(folder, formats, shots);
        });
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(s.C().State.Images.ImageCount(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        QVERIFY(s.window->grab().width() > 0);
        QTest::keyClick(s.Handle(), Qt::Key_Space);
        QCOMPARE(s.C().State.Images.ImageCount(), 0);
        QTRY_COMPARE(s.C().State.Images.ImageCount(), 5);
        QTRY_VERIFY2(s.Status().startsWith("[移動] 2/5 p2.jpg"), qPrintable(s.Status()));
    }

    // What the user types as the window appears waits for the rest of start-up (the
    // undo journal, the plug-ins, the start folder): Ctrl+Z takes back the last run's
    // move, and Space then steps on from the picture that came back.
    void keysTypedAsTheWindowAppearsWaitForStartUp()
    {
        Sorting s;
        if (!QTest::qWaitForWindowActive(s.window.get()))
            QSKIP("the window cannot become active on this platform");
        QTest::keyClick(s.Handle(), Qt::Key_1);
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QVERIFY(s.window->close());
        s.window.reset();

        s.seams.Lister = [](const QString& folder, const PictureFormats& formats, ShotFiles shots) {
            QThread::msleep(300);
            return ListFolderPictures(folder, formats, shots);
        };
        s.window = std::make_unique<MainWindow>(
            s.base.Path(), LaunchArguments { { s.source }, s.base.Path() }, s.prompts, s.seams);
        s.window->ShowAsPlaced();
        s.window->activateWindow();
        if (!QTest::qWaitForWindowActive(s.window.get()))
            QSKIP("the window cannot become active on this platform");
        QTest::keyClick(s.Handle(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(s.Handle(), Qt::Key_Space);
        QVERIFY(s.window->IsStartingUp());
        QCOMPARE(s.base.Entries("one"), QStringList { "p1.jpg" });
        QTRY_COMPARE(s.base.Entries("one"), QStringList {});
        QTRY_VERIFY2(s.Status().startsWith("[移動] 2/5 p2.jpg"), qPrintable(s.Status()));
        QVERIFY(s.prompts.messages.isEmpty());
    }

    // The cancel button and Escape each call a long copy off: the picture stays where
    // it was, nothing is written, and nobody is told of a failure.
    void aLongCopyCanBeCancelled_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("cancel button") << true;
        QTest::newRow("Escape") << false;
    }
    void aLongCopyCanBeCancelled()
    {
        QFETCH(bool, byButton);
        Sorting s;
        if (!QTest::qWaitForWindowActive(s.window.get()))
            QSKIP("the window cannot become active on this platform");
        s.files.slowMs = 20000;
        QTest::keyClick(s.Handle(), Qt::Key_C);
        const QString before = s.Status();
        QVERIFY(before.startsWith("[コピー] 1/5 p1.jpg"));
        s.WhileBusy([&] {
            if (byButton) {
                auto* cancel = s.panel->findChild<QPushButton*>("CancelFileWork");
                QTest::mouseClick(s.Handle(), Qt::LeftButton, {},
                    cancel->mapTo(s.window.get(), cancel->rect().center()));
            } else {
                QTest::keyClick(s.Handle(), Qt::Key_Escape);
            }
        });
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(s.Handle(), Qt::Key_1);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(s.base.Entries("one"), QStringList {});
        QCOMPARE(s.base.Entries("src").size(), 5);
        QCOMPARE(s.Status(), before);
        QVERIFY(!s.C().State.JustCopied);
        QVERIFY(s.prompts.messages.isEmpty());
        QVERIFY(!s.panel->isVisible());
    }
};

QTEST_MAIN(FileWorkTest)
#include "tst_file_work.moc"
