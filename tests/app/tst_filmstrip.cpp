#include "app/Lifecycle.h"
#include "app/MainWindow.h"
#include "browse/Filmstrip.h"
#include "browse/FilmstripWidget.h"
#include "core/ProgramContext.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// A window on a folder of nine pictures, with the thumbnail cache in the sandbox.
struct StripWindow {
    StripWindow()
    {
        qputenv("XDG_CACHE_HOME", base.FilePath("cache").toUtf8());
        base.MakeFolder("src");
        for (int i = 1; i <= 9; ++i)
            base.Write(
                QStringLiteral("src/p%1.jpg").arg(i), Encode(Gradient(400 + i, 300), "JPEG"));
        window = std::make_unique<MainWindow>(
            base.Path(), LaunchArguments { { base.FilePath("src") }, base.Path() }, prompts);
        window->resize(900, 600);
        window->ShowAsPlaced();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(QTest::qWaitFor([&] { return !window->IsStartingUp(); }));
        strip = window->findChild<FilmstripWidget*>("Filmstrip");
        view = window->findChild<QWidget*>("Display");
        pages = window->findChild<QWidget*>("Pages");
    }

    // The names a screen reader reads in the strip, row by row.
    QStringList ReadNames() const
    {
        QStringList names;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
        for (int i = 0; list != nullptr && i < list->childCount(); ++i)
            names << list->child(i)->text(QAccessible::Name);
        return names;
    }

    QString Current() const
    {
        const QModelIndex at = strip->currentIndex();
        return at.data(Qt::AccessibleTextRole).toString();
    }

    Sandbox base;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;
    FilmstripWidget* strip = nullptr;
    QWidget* view = nullptr;
    QWidget* pages = nullptr;
};

} // namespace

// The filmstrip on the real window: T shows and hides it, the current picture stands
// in its middle as the user steps, a click shows a picture, and it never takes a key.
class FilmstripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tShowsTheStripAroundTheCurrentPicture()
    {
        StripWindow s;
        QVERIFY(!s.strip->isVisible());
        const QRect whole = s.view->geometry();
        s.pages->setFocus();
        QTest::keyClick(s.pages, Qt::Key_T);
        QTRY_VERIFY(s.strip->isVisible());
        QCOMPARE(s.window->Context().Options.ShowFilmstrip, 1);
        QCOMPARE(s.view->geometry().bottom() + 1, s.strip->geometry().top());
        QCOMPARE(s.strip->geometry().bottom(), whole.bottom());
        QCOMPARE(s.strip->focusPolicy(), Qt::NoFocus);
        QCOMPARE(s.strip->accessibleName(), QStringLiteral("フィルムストリップ"));
        // The first picture has no neighbour before it: it stands in the middle with
        // empty cells on its left.
        const int slots = s.strip->Slots();
        QVERIFY(slots >= 3);
        QCOMPARE(s.ReadNames().first(), QStringLiteral("p1.jpg"));
        QCOMPARE(s.ReadNames().size(), std::min(9, slots / 2 + 1));
        QCOMPARE(s.Current(), QStringLiteral("p1.jpg"));
        const QRect cell = s.strip->visualRect(s.strip->currentIndex());
        QVERIFY(std::abs(cell.center().x() + s.strip->viewport()->x() - s.strip->width() / 2)
            <= FilmstripWidget::kCell / 2);

        // Stepping keeps the current picture in the middle; the sorting keys act as
        // ever, wherever the focus is.
        QTest::keyClick(s.pages, Qt::Key_Space);
        QTest::keyClick(s.pages, Qt::Key_Space);
        QTRY_COMPARE(s.Current(), QStringLiteral("p3.jpg"));
        QVERIFY2(
            s.ReadNames().contains(QStringLiteral("p2.jpg")), qPrintable(s.ReadNames().join(u',')));
        QVERIFY(s.pages->hasFocus());

        // The thumbnails arrive and go to the cache.
        QTRY_VERIFY_WITH_TIMEOUT(
            !s.strip->currentIndex().data(Qt::DecorationRole).value<QPixmap>().isNull(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.base.Entries("cache/thumbnails/normal").isEmpty(), 20000);

        // A click on a neighbour shows it; the focus stays where it was.
        const QModelIndex p2 = s.strip->model()->index(s.ReadNames().indexOf("p2.jpg"), 0);
        QTest::mouseClick(
            s.strip->viewport(), Qt::LeftButton, {}, s.strip->visualRect(p2).center());
        QTRY_VERIFY(s.window->StatusText().contains(QStringLiteral("2/9 p2.jpg")));
        QTRY_COMPARE(s.Current(), QStringLiteral("p2.jpg"));
        QVERIFY(s.pages->hasFocus());
        // A right click does nothing.
        const QModelIndex p1 = s.strip->model()->index(s.ReadNames().indexOf("p1.jpg"), 0);
        QTest::mouseClick(
            s.strip->viewport(), Qt::RightButton, {}, s.strip->visualRect(p1).center());
        QTest::qWait(50);
        QCOMPARE(s.Current(), QStringLiteral("p2.jpg"));

        // A picture sent away leaves the strip as it leaves the list.
        s.window->Context().Options.DelTrash = 1;
        QTest::keyClick(s.pages, Qt::Key_Delete);
        QTRY_VERIFY(!s.base.Exists("src/p2.jpg"));
        QTRY_VERIFY(!s.ReadNames().contains(QStringLiteral("p2.jpg")));
        QCOMPARE(s.Current(), QStringLiteral("p3.jpg"));

        QTest::keyClick(s.pages, Qt::Key_T);
        QTRY_VERIFY(!s.strip->isVisible());
        QCOMPARE(s.view->geometry(), whole);
    }

    // The choice is kept in the option file for the next start.
    void theChoiceIsKept()
    {
        Sandbox base;
        {
            StripWindow s;
            QTest::keyClick(s.pages, Qt::Key_T);
            QTRY_VERIFY(s.strip->isVisible());
            QVERIFY(s.window->close());
            base.MakeFolder("config");
            QFile::copy(s.base.FilePath("config/設定_オプション.ini"),
                base.FilePath("config/設定_オプション.ini"));
        }
        QVERIFY(base.Read("config/設定_オプション.ini").contains("\"ShowFilmstrip\",1\r\n"));
        RecordingPrompts prompts;
        MainWindow window(base.Path(), { {}, base.Path() }, prompts);
        window.ShowAsPlaced();
        QVERIFY(QTest::qWaitFor([&] { return !window.IsStartingUp(); }));
        QTRY_VERIFY(window.findChild<FilmstripWidget*>("Filmstrip")->isVisible());
    }
};

QTEST_MAIN(FilmstripTest)
#include "tst_filmstrip.moc"
