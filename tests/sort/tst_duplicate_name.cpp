/*
 * Plays the user against the dialog's logic with no window. GetFileName passes the dialog to the
 * recording prompts, which run a callback that types, ticks and clicks while GetFileName still
 * waits; the returned path, empty when nothing was chosen, is then checked together with what
 * CheckDuplication reports. The labels and the input text are compared inside the callback, since
 * they describe the dialog while it is open. The size formatting is tested on its own through a
 * static function.
 */
#include "sort/DuplicateNameDialog.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

// Opens the dialog for img.jpg with img.jpg already at the destination; `act` plays the
// user.
struct Asking {
    // The two sizes differ and both need separators, so a label showing the wrong file cannot
    // pass: the source reads 1,200 and the destination 1,000,000. The sequence settings give names
    // such as img_002, an underscore and three digits.
    Asking()
    {
        src = box.MakeFolder("src");
        dest = box.MakeFolder("dest");
        box.Write("src/img.jpg", QByteArray(1200, 'n'));
        box.Write("dest/img.jpg", QByteArray(1000000, 'o'));
        dialog.SetSeqenceParam(3, "_", 1);
    }

    // The callback runs inside GetFileName, before it returns. A check that fails in there ends
    // only the callback, and the test goes on with whatever GetFileName then returns. Each call
    // replaces the previous callback, so one Asking can open the dialog several times.
    QString Ask(const std::function<void(DuplicateNameDialog&)>& act)
    {
        prompts.answerDuplicate = act;
        return dialog.GetFileName("img.jpg", src, dest);
    }

    Sandbox box;
    QString src;
    QString dest;
    RecordingPrompts prompts;
    // Built from prompts, so it has to stay declared after it: members are constructed in this
    // order and destroyed in reverse.
    DuplicateNameDialog dialog { prompts };
};

// What the destination label says when the name in the box is still free in the folder.
const QString kNoDuplicate = QStringLiteral("重複ファイルはありません");

} // namespace

class DuplicateNameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmingTheOfferedNameMeansOverwrite()
    {
        Asking a;
        const QString chosen = a.Ask([](DuplicateNameDialog& d) {
            QCOMPARE(d.InputText, QStringLiteral("img"));
            QCOMPARE(d.ExtensionText, QStringLiteral(".jpg"));
            QVERIFY(d.InputEnabled);
            QVERIFY(!d.UseSeqNumber);
            // Only the start is compared, because the date that follows depends on when the test
            // wrote the file.
            QVERIFY(d.SourceInfo.startsWith(QStringLiteral("サイズ：1,200バイト\n更新日：")));
            QVERIFY(
                d.DestinationInfo.startsWith(QStringLiteral("サイズ：1,000,000バイト\n更新日：")));
            d.Command1_Click(DuplicateNameDialog::ConfirmButton);
        });
        QCOMPARE(chosen, a.dest + "img.jpg");
        // Still answers after the dialog has closed: true tells the caller that the returned path
        // is occupied and confirming it meant replacing that file.
        QVERIFY(a.dialog.CheckDuplication());
    }

    // A phone's .HEIC keeps its whole extension, in the label, the numbered offer and
    // the result; a .jpeg of the same stem is another name.
    void longExtensionsStayWhole()
    {
        Asking a;
        // IMG_0001_001.HEIC takes number 1, while IMG_0001_002.jpeg leaves number 2 free for a
        // .HEIC, so the offer below is IMG_0001_002.
        for (const char* name : { "IMG_0001.HEIC", "IMG_0001_001.HEIC", "IMG_0001_002.jpeg" })
            a.box.Write(QStringLiteral("dest/") + name, "x");
        a.box.Write("src/IMG_0001.HEIC", "y");
        a.prompts.answerDuplicate = [](DuplicateNameDialog& d) {
            QCOMPARE(d.InputText, QStringLiteral("IMG_0001"));
            QCOMPARE(d.ExtensionText, QStringLiteral(".HEIC"));
            d.UseSeqNumber_Click(true);
            QCOMPARE(d.InputText, QStringLiteral("IMG_0001_002"));
            d.Command1_Click(DuplicateNameDialog::ConfirmButton);
        };
        QCOMPARE(
            a.dialog.GetFileName("IMG_0001.HEIC", a.src, a.dest), a.dest + "IMG_0001_002.HEIC");
    }

    // A name that would not be a file in the destination folder is refused with a
    // message; the dialog stays open for another name.
    void aNameOutsideTheFolderIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty: a hidden .jpg") << ""
                                              << "ファイル名を入力してください";
        QTest::newRow("a slash") << "a/b"
                                 << "このファイル名は使えません";
        QTest::newRow("up and out") << "../escaped"
                                    << "このファイル名は使えません";
        // With the extension added this would be "..jpg", an ordinary file name, yet the typed
        // text is refused all the same.
        QTest::newRow("dot") << "."
                             << "このファイル名は使えません";
        QTest::newRow("dot dot") << ".."
                                 << "このファイル名は使えません";
        // Joined from pieces because a plain literal would end at the NUL and leave only "a".
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b"
                             << "このファイル名は使えません";
    }
    void aNameOutsideTheFolderIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Asking a;
        const QString chosen = a.Ask([&](DuplicateNameDialog& d) {
            d.inputFilename_Change(typed);
            // The click returns false when the name is refused and true when it is accepted; the
            // window relies on the difference to know whether to close.
            QVERIFY(!d.Command1_Click(DuplicateNameDialog::ConfirmButton));
            QCOMPARE(a.prompts.messages.size(), 1);
            QCOMPARE(a.prompts.messages.first().text, message);
            d.inputFilename_Change("kept");
            QVERIFY(d.Command1_Click(DuplicateNameDialog::ConfirmButton));
        });
        QCOMPARE(chosen, a.dest + "kept.jpg");
    }

    void theCollisionLabelFollowsTheTypedName()
    {
        Asking a;
        a.box.Write("dest/other.jpg", "12345");
        const QString chosen = a.Ask([](DuplicateNameDialog& d) {
            d.inputFilename_Change("fresh");
            QCOMPARE(d.DestinationInfo, kNoDuplicate);
            d.inputFilename_Change("other");
            QVERIFY(d.DestinationInfo.startsWith(QStringLiteral("サイズ：5バイト")));
            // Back to a free name after a taken one: CheckDuplication must speak for the last
            // name, not for a collision met on the way.
            d.inputFilename_Change("fresh");
            d.Command1_Click(DuplicateNameDialog::ConfirmButton);
        });
        QCOMPARE(chosen, a.dest + "fresh.jpg");
        QVERIFY(!a.dialog.CheckDuplication());
    }

    // Ticking the box builds the offer from the current base name and locks the input; unticking
    // restores that base. With img_001.jpg and mine_001.jpg present, the offers are img_002 and
    // mine_002.
    void aSequenceNumberIsProposedAndWithdrawn()
    {
        Asking a;
        a.box.Write("dest/img_001.jpg", "x");
        a.box.Write("dest/mine_001.jpg", "x");
        a.Ask([](DuplicateNameDialog& d) {
            d.UseSeqNumber_Click(true);
            QCOMPARE(d.InputText, QStringLiteral("img_002"));
            QVERIFY(!d.InputEnabled);
            QCOMPARE(d.DestinationInfo, kNoDuplicate);
            d.UseSeqNumber_Click(false);
            QCOMPARE(d.InputText, QStringLiteral("img"));
            QVERIFY(d.InputEnabled);

            d.inputFilename_Change("mine"); // the last name typed by hand comes back
            d.UseSeqNumber_Click(true);
            QCOMPARE(d.InputText, QStringLiteral("mine_002"));
            d.UseSeqNumber_Click(false);
            QCOMPARE(d.InputText, QStringLiteral("mine"));
            d.Command1_Click(DuplicateNameDialog::CancelButton);
        });
    }

    // Both ways out give an empty string, even after a name was typed, so a caller can test the
    // result for emptiness before using it as a path.
    void cancelAndTheCloseBoxReturnNothing()
    {
        Asking a;
        QCOMPARE(a.Ask([](DuplicateNameDialog& d) {
            d.Command1_Click(DuplicateNameDialog::CancelButton);
        }),
            QString());
        QCOMPARE(a.Ask([](DuplicateNameDialog& d) {
            d.inputFilename_Change("typed");
            d.Form_Unload();
        }),
            QString());
        // Each opening starts afresh, whatever the last one left.
        a.Ask([](DuplicateNameDialog& d) {
            // Closed with the box ticked and the input locked, the state the next opening must not
            // inherit.
            d.UseSeqNumber_Click(true);
            d.Form_Unload();
        });
        a.Ask([](DuplicateNameDialog& d) {
            QVERIFY(!d.UseSeqNumber);
            QVERIFY(d.InputEnabled);
            QCOMPARE(d.InputText, QStringLiteral("img"));
            d.Form_Unload();
        });
    }

    void sizesHaveThousandsSeparators_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1200") << qint64(1200) << "1,200";
        QTest::newRow("a million") << qint64(1000000) << "1,000,000";
        // Five times 2^30 does not fit in 32 bits, so this row fails if the size is narrowed to an
        // int on its way to the text.
        QTest::newRow("5 GB") << qint64(5368709120) << "5,368,709,120";
    }
    void sizesHaveThousandsSeparators()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(DuplicateNameDialog::FormatSize(size), text);
    }
};

// Runs with a QCoreApplication only, so the dialog's logic must not come to need a widget.
QTEST_GUILESS_MAIN(DuplicateNameTest)
#include "tst_duplicate_name.moc"
