#include "platform/FileNames.h"
#include "platform/TextEncoding.h"
#include "platform/TextLineFile.h"
#include "platform/TextLinesAhead.h"
#include "support/TestSupport.h"

#include <QTest>

#include <cerrno>
#include <cstring>

using namespace vorn;
using vorn::test::Sandbox;
using vorn::test::ScratchMount;

namespace {
const QByteArray kBom("\xEF\xBB\xBF");
}

class SettingsTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Any bytes a file system holds come back from the name's text unchanged; what is
    // valid UTF-8 reads as UTF-8, each other byte alone as an escape. As shown, two
    // different names never read the same: not a byte and the text a user types for
    // it, nor a Shift-JIS name and the same name in UTF-8.
    void fileNamesKeepTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("IMG_0001.jpg") << false << "IMG_0001.jpg";
        QTest::newRow("Japanese in UTF-8") << QByteArray("写真.jpg") << false << "写真.jpg";
        QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\x93\xB7.jpg") << false << "📷.jpg";
        QTest::newRow("a mark at the start is part of the name") << QByteArray(
            "\xEF\xBB\xBF"
            "a.jpg") << false << QString(QChar(0xFEFF)) + "a.jpg";
        QTest::newRow("Shift-JIS") << QByteArray("b_\x83n\x83"
                                                 "C.jpg")
                                   << true << "b_ハイ.jpg ⟨SJIS⟩";
        QTest::newRow("the same in UTF-8") << QByteArray("b_ハイ.jpg") << false << "b_ハイ.jpg";
        QTest::newRow("a typed look-alike of it")
            << QByteArray("b_ハイ.jpg ⟨SJIS⟩") << false << "b_ハイ.jpg ⟨⟨SJIS⟩";
        QTest::newRow("Latin-1") << QByteArray("c_caf\xE9.jpg") << true << "c_caf⟨E9⟩.jpg";
        QTest::newRow("a byte") << QByteArray("a\xE3.jpg") << true << "a⟨E3⟩.jpg";
        QTest::newRow("its text typed") << QByteArray("a\\xE3.jpg") << false << "a\\xE3.jpg";
        QTest::newRow("its form typed") << QByteArray("a⟨E3⟩.jpg") << false << "a⟨⟨E3⟩.jpg";
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80"
                                                                "b")
                                                  << true << "a⟨80⟩b";
        // Not UTF-8, but valid code page 932: shown as such.
        QTest::newRow("cut short") << QByteArray("a\xE3\x81") << true << "a縺 ⟨SJIS⟩";
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << true << "ﾀｯ ⟨SJIS⟩";
        QTest::newRow("an encoded surrogate")
            << QByteArray("\xED\xB2\x80") << true << "⟨ED⟩⟨B2⟩⟨80⟩";
        // Two code page 932 spellings of one character: only one can read as it.
        QTest::newRow("an NEC duplicate") << QByteArray("\xED\x40") << true << "⟨ED⟩@";
    }
    void fileNamesKeepTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, foreign);
        QFETCH(QString, shown);
        const QString name = DecodeFileName(bytes);
        QCOMPARE(EncodeFileName(name), bytes);
        QCOMPARE(HasForeignBytes(name), foreign);
        QCOMPARE(ShownFileName(name), shown);
        // A slot's folder with such a name is saved, and read back, byte for byte.
        const QString path = "/pics/" + name + "/";
        QCOMPARE(DecodeSettingsText(EncodeSettingsText(path)), path);
        if (foreign)
            QVERIFY(EncodeSettingsText(path).contains(bytes));
    }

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
        // Code page 932 would read a last 0x1A as the end-of-file mark.
        QTest::newRow("a last end-of-file mark") << QString::fromLatin1("a\x1a") << QByteArray();
        QTest::newRow("a byte-order mark of the text's own")
            << QStringLiteral("\uFEFFa") << QByteArray();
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

    // What was read ahead is what a read then would give, once; a second take, or a
    // file that was not read ahead, is read when asked, so a file written after the
    // first take is read as it is now.
    void linesReadAheadAreTakenOnce()
    {
        Sandbox box;
        QVERIFY(WriteTextLines(box.FilePath("a.ini"), { "page", "新規" }));
        QVERIFY(WriteTextLines(box.FilePath("b.ini"), { "other" }));
        TextLinesAhead ahead({ box.FilePath("a.ini"), box.FilePath("missing.ini") });
        const TextLinesReader read = ahead.Reader();
        QCOMPARE(read(box.FilePath("a.ini")), std::optional<QStringList>({ "page", "新規" }));
        QVERIFY(!read(box.FilePath("missing.ini")));
        QCOMPARE(read(box.FilePath("b.ini")), std::optional<QStringList>(QStringList { "other" }));
        QVERIFY(WriteTextLines(box.FilePath("a.ini"), { "changed" }));
        QCOMPARE(
            read(box.FilePath("a.ini")), std::optional<QStringList>(QStringList { "changed" }));
    }

    // Files written together all go in, or none does: when a later one cannot be put
    // in place, those already in get their old contents back, and nothing is left over.
    void filesGoInTogetherOrNotAtAll_data()
    {
        QTest::addColumn<int>("failingRename"); // counted from 1; 0 for none
        QTest::addColumn<bool>("firstIsNew"); // a.ini did not exist before
        QTest::newRow("the second fails") << 2 << false;
        QTest::newRow("the third fails") << 3 << false;
        QTest::newRow("the second fails after a new first") << 2 << true;
        QTest::newRow("the first fails") << 1 << false;
    }
    void filesGoInTogetherOrNotAtAll()
    {
        QFETCH(int, failingRename);
        QFETCH(bool, firstIsNew);
        Sandbox box;
        if (!firstIsNew)
            box.Write("a.ini", "old a");
        box.Write("b.ini", "old b");
        box.Write("c.ini", "old c");
        int renames = 0;
        PublishCalls calls = PublishCalls::System();
        const auto rename = calls.rename;
        calls.rename = [&](const char* from, const char* to) {
            if (++renames == failingRename) {
                errno = EIO;
                return -1;
            }
            return rename(from, to);
        };
        const FileWriteResult written = WriteFilesTogether(
            { { box.FilePath("a.ini"), "new a" }, { box.FilePath("b.ini"), "new b" },
                { box.FilePath("c.ini"), "new c" } },
            calls);
        QVERIFY(!written.ok);
        QCOMPARE(written.path, box.FilePath(QString("abc").mid(failingRename - 1, 1) + ".ini"));
        QCOMPARE(written.error, QString::fromLocal8Bit(std::strerror(EIO)));
        QCOMPARE(box.Exists("a.ini"), !firstIsNew);
        if (!firstIsNew)
            QCOMPARE(box.Read("a.ini"), QByteArray("old a"));
        QCOMPARE(box.Read("b.ini"), QByteArray("old b"));
        QCOMPARE(box.Read("c.ini"), QByteArray("old c"));
        QCOMPARE(box.Entries().size(), firstIsNew ? 2 : 3);
    }

    // A settings file kept elsewhere and linked into the folder stays a link: the file
    // it points to gets the new contents.
    void aLinkedFileIsWrittenThrough()
    {
        Sandbox box;
        box.MakeFolder("elsewhere");
        box.Write("elsewhere/real.ini", "old");
        QVERIFY(QFile::link(box.FilePath("elsewhere/real.ini"), box.FilePath("linked.ini")));
        QVERIFY(WriteTextLines(box.FilePath("linked.ini"), { "new" }));
        QVERIFY(QFileInfo(box.FilePath("linked.ini")).isSymLink());
        QCOMPARE(box.Read("elsewhere/real.ini"), QByteArray("new\r\n"));
        QCOMPARE(box.Entries("elsewhere"), QStringList { "real.ini" });
    }

    // A folder that cannot be flushed after the files went in: they stand, and the
    // result says so rather than "not saved".
    void anUnflushedFolderStillHoldsTheNewFiles()
    {
        Sandbox box;
        box.Write("a.ini", "old a");
        PublishCalls calls = PublishCalls::System();
        calls.syncFolder = [](const QByteArray&) {
            errno = EIO;
            return false;
        };
        const FileWriteResult written = WriteFilesTogether(
            { { box.FilePath("a.ini"), "new a" }, { box.FilePath("b.ini"), "new b" } }, calls);
        QVERIFY(written.ok);
        QVERIFY(!written.durable);
        QCOMPARE(box.Read("a.ini"), QByteArray("new a"));
        QCOMPARE(box.Read("b.ini"), QByteArray("new b"));
        QCOMPARE(box.Entries(), (QStringList { "a.ini", "b.ini" }));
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
