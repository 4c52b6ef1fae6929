/*
 * Checks the texts of the status bar and the window title. StatusSizeText turns a byte count, or
 * none for a missing file, into a short size; ComposeStatusLine joins mode, position, name, that
 * size and the lock and copy notes from the current state; StatusTitle returns a new title only
 * when the title has to change. Spaces are part of the contract, since the pieces are joined as
 * they come.
 */
#include "core/MainWindowState.h"
#include "core/SlotTable.h"
#include "sort/StatusCaption.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

class StatusCaptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Plain bytes and the missing-file text start with two spaces, sizes with a larger unit
        // with one.
        QTest::newRow("empty") << qint64(0) << "  0B";
        QTest::newRow("523") << qint64(523) << "  523B";
        QTest::newRow("1023") << qint64(1023) << "  1023B";
        QTest::newRow("1024") << qint64(1024) << " 1KB";
        QTest::newRow("1536") << qint64(1536) << " 1.5KB";
        QTest::newRow("a million") << qint64(1000000) << " 976.56KB";
        // Decimals are cut, not rounded: 1048575 / 1024 is 1023.999, and rounding would show
        // 1024KB.
        QTest::newRow("just under a MB") << qint64(1048575) << " 1023.99KB";
        QTest::newRow("5 MB") << qint64(5 * 1048576) << " 5MB";
        // The smallest count that reaches 1.05: 1.05 × 1048576 is 1101004.8.
        QTest::newRow("1.05 MB") << qint64(1101005) << " 1.05MB";
        QTest::newRow("3 GB") << qint64(3) * 1073741824 << " 3GB";
        QTest::newRow("2 TB") << qint64(2) * 1099511627776 << " 2TB";
        // TB is the largest unit, so the number simply grows.
        QTest::newRow("2048 TB") << qint64(2048) * 1099511627776 << " 2048TB";
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(StatusSizeText(bytes, QLocale::c()), text);
    }

    void theLocalesDecimalSeparator()
    {
        QCOMPARE(StatusSizeText(1536, QLocale(QLocale::German)), QStringLiteral(" 1,5KB"));
        QCOMPARE(StatusSizeText(std::nullopt, QLocale::c()), QStringLiteral("  NotFound"));
    }

    void wholeLines()
    {
        Sandbox box;
        // The only one of the 120 listed names that exists on disk; 1594000 / 1048576 is 1.5201,
        // shown as 1.52.
        box.Write("img_0003.jpg", QByteArray(1594000, 'x')); // 1.52 MB
        MainWindowState state;
        state.Images.SourceFolder = box.Path();
        for (int i = 1; i <= 120; ++i)
            state.Images.ImageNames << QStringLiteral("img_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        // Counted from 1: index 3 is img_0003.jpg, the third name.
        state.Images.CurrentIndex = 3;
        state.PictureLoaded = true;
        PageTable pages;
        pages.PageCount = 2;
        pages.CurrentPage = 1;
        SlotTable slots;
        // Page 1, slot 4: the copy note finds its folder name through the current page and
        // CopiedSlot.
        slots.Slot(1, 4).FolderName = QStringLiteral("風景");
        // Captures by reference, so each call composes the line from the state as it is at that
        // moment.
        const auto line = [&] { return ComposeStatusLine(state, pages, slots, QLocale::c()); };

        QCOMPARE(line(), QStringLiteral("[移動] 3/120 img_0003.jpg 1.52MB"));
        state.TransferMode = 1;
        state.TransferLock = true;
        state.JustCopied = true;
        state.CopiedSlot = 4;
        QCOMPARE(line(),
            QStringLiteral(
                "[コピー] 3/120 img_0003.jpg 1.52MB < 転送・削除ロック > < 風景 へコピー済>"));

        state.JustCopied = false;
        state.TransferLock = false;
        state.TransferMode = 0;
        state.Images.CurrentIndex = 4; // deleted by another program
        QCOMPARE(line(), QStringLiteral("[移動] 4/120 img_0004.jpg  NotFound"));
        // With no picture loaded, the name and size go but the space after the position stays.
        state.PictureLoaded = false;
        QCOMPARE(line(), QStringLiteral("[移動] 4/120 "));

        state.Images = {};
        QCOMPARE(line(), QStringLiteral("[移動] 0/0 "));
        state.TransferLock = true;
        // Two spaces: the one that ends the position and the one that starts the lock note.
        QCOMPARE(line(), QStringLiteral("[移動] 0/0  < 転送・削除ロック > "));
    }

    void theTitleNamesTheFolderOnce()
    {
        QCOMPARE(
            StatusTitle("Vorn", "/photos/trip/"), std::optional<QString>("Vorn [ /photos/trip/ ]"));
        QCOMPARE(StatusTitle("Vorn [ /photos/trip/ ]", "/photos/trip/"), std::nullopt);
        // The old folder is replaced inside the brackets, not followed by a second pair.
        QCOMPARE(StatusTitle("Vorn [ /photos/trip/ ]", "/photos/home/"),
            std::optional<QString>("Vorn [ /photos/home/ ]"));
        // Without a folder there is nothing to name, so no new title is returned.
        QCOMPARE(StatusTitle("Vorn", ""), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(StatusCaptionTest)
#include "tst_status_caption.moc"
