#include "platform/TextEncoding.h"
#include "platform/TextLineFile.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using vorn::test::Sandbox;
using vorn::test::ScratchMount;

namespace {
const QByteArray kBom("\xEF\xBB\xBF");
}

class SettingsTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Text code page 932 can carry is written in it byte for byte; anything else
    // goes out as UTF-8 behind a BOM. Either way it reads back unchanged.
    void encodingChoosesCodePage932OrUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected"); // empty: UTF-8 with a BOM

        QTest::newRow("ascii") << QStringLiteral("\"DelTrash\",0\r\n")
                               << QByteArray("\"DelTrash\",0\r\n");
        QTest::newRow("japanese") << QStringLiteral("新規ページ")
                                  << QByteArray::fromHex("90568b4b8379815b8357");
        QTest::newRow("half-width katakana")
            << QStringLiteral("ｶﾒﾗ") << QByteArray::fromHex("b6d2d7");
        QTest::newRow("fullwidth tilde") << QStringLiteral("～") << QByteArray::fromHex("8160");
        QTest::newRow("control codes stay themselves")
            << QString::fromLatin1("a\x1a\x1c\x7f") << QByteArray("a\x1a\x1c\x7f");
        QTest::newRow("accented letter") << QStringLiteral("/home/zoë/Café") << QByteArray();
        QTest::newRow("emoji") << QStringLiteral("猫🐱") << QByteArray();
        // Encoded by a best fit that reads back as another character.
        QTest::newRow("wave dash") << QStringLiteral("a〜b") << QByteArray();
        QTest::newRow("yen sign") << QStringLiteral("¥100") << QByteArray();
    }
    void encodingChoosesCodePage932OrUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const QByteArray encoded = EncodeSettingsText(text);
        if (expected.isEmpty())
            QCOMPARE(encoded, kBom + text.toUtf8());
        else
            QCOMPARE(encoded, expected);
        QCOMPARE(DecodeSettingsText(encoded), text);
    }

    void decodingAcceptsWhatOtherWritersLeave()
    {
        QCOMPARE(DecodeSettingsText(QByteArray::fromHex("83748348838b835f0d0a")),
            QStringLiteral("フォルダ\r\n"));
        QCOMPARE(DecodeSettingsText(kBom + QByteArray("zoë")), QStringLiteral("zoë"));
        QCOMPARE(DecodeSettingsText(QByteArray("a\r\n\x1a")), QStringLiteral("a\r\n"));
    }

    void linesEndAtCrLfCrOrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList {};
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList { "a", "b" };
        QTest::newRow("no final line end") << QStringLiteral("a\r\nb") << QStringList { "a", "b" };
        QTest::newRow("lone cr") << QStringLiteral("a\rb\r") << QStringList { "a", "b" };
        QTest::newRow("lf") << QStringLiteral("a\n\nb\n") << QStringList { "a", "", "b" };
        QTest::newRow("one empty line") << QStringLiteral("\r\n") << QStringList { "" };
        QTest::newRow("blanks kept") << QStringLiteral(" a \r\n\r\n") << QStringList { " a ", "" };
    }
    void linesEndAtCrLfCrOrLf()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitTextLines(text), lines);
    }

    void writtenLinesEndInCrLfAndNeverSplit()
    {
        Sandbox box;
        QVERIFY(WriteTextLines(box.FilePath("f.ini"), { "one", "", "two\nlines", "新規" }));
        QCOMPARE(box.Read("f.ini"),
            QByteArray("one\r\n\r\ntwo lines\r\n") + QByteArray::fromHex("90568b4b0d0a"));
        QCOMPARE(ReadTextLines(box.FilePath("f.ini")),
            std::optional<QStringList>({ "one", "", "two lines", "新規" }));
        QCOMPARE(box.Entries(), QStringList { "f.ini" });
        QVERIFY(!ReadTextLines(box.FilePath("missing.ini")));
    }

    // A save that cannot finish leaves the old file whole and no temporary file behind.
    void failedSaveKeepsTheOldFile()
    {
        Sandbox box;
        const QString folder = box.MakeFolder("disk");
        ScratchMount disk(folder);
        if (!disk.Mounted())
            QSKIP("cannot mount a small file system here");
        const QString file = folder + "pages.ini";
        QVERIFY(WriteTextLines(file, { "old" }));

        const QStringList huge(20000, QStringLiteral("a page name that fills the disk"));
        const FileWriteResult full = WriteTextLines(file, huge);
        QVERIFY(!full.ok);
        QVERIFY(!full.error.isEmpty());
        QCOMPARE(box.Read("disk/pages.ini"), QByteArray("old\r\n"));
        QCOMPARE(box.Entries("disk"), QStringList { "pages.ini" });

        QVERIFY(disk.MakeReadOnly());
        QVERIFY(!WriteTextLines(file, { "new" }).ok);
        QCOMPARE(box.Read("disk/pages.ini"), QByteArray("old\r\n"));
    }
};

QTEST_GUILESS_MAIN(SettingsTextTest)
#include "tst_settings_text.moc"
