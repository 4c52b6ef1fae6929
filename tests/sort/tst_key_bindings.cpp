#include "platform/TextEncoding.h"
#include "sort/KeyBindings.h"
#include "sort/KeyEditor.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace vorn;
using namespace vorn::test;

namespace {

QList<QKeySequence> Keys(const QStringList& texts)
{
    QList<QKeySequence> keys;
    for (const QString& text : texts)
        keys << QKeySequence::fromString(text, QKeySequence::PortableText);
    return keys;
}

// "Action=Key Key;Action=" for what the bindings give, in table order.
QString Shown(const KeyBindings& bindings)
{
    QStringList shown;
    for (int action = 0; action < KeyAction::Count; ++action) {
        if (const auto& keys = bindings.Bound(action)) {
            QStringList texts;
            for (const QKeySequence& key : *keys)
                texts << key.toString(QKeySequence::PortableText);
            shown << KeyActions::Name(action) + u'=' + texts.join(u' ');
        }
    }
    return shown.join(u';');
}

QString Lines(const QList<KeyBindingProblem>& problems)
{
    QStringList lines;
    for (const KeyBindingProblem& problem : problems)
        lines << QString::number(problem.line);
    return lines.join(u',');
}

} // namespace

// The keys file: what each kind of line binds, which lines are skipped and reported.
class KeyBindingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("problemLines");
        QTest::newRow("good lines, names in any case, blanks around")
            << QStringList { "\"NextPicture\",\"N\"", "\"sendtoslot3\", \"Ctrl+Shift+K\" ",
                   "Help,F2" }
            << "NextPicture=N;SendToSlot3=Ctrl+Shift+K;Help=F2"
            << "";
        QTest::newRow("several lines for one action, the keypad, a quoted comma")
            << QStringList { "\"PreviousPage\",\"Num+-\"", "\"PreviousPage\",\"Ctrl+,\"" }
            << "PreviousPage=Num+- Ctrl+,"
            << "";
        QTest::newRow("an empty key leaves the action without one")
            << QStringList { "\"Delete\",\"\"" } << "Delete="
            << "";
        QTest::newRow("empty and blank lines are nothing")
            << QStringList { "", "   ", "\"Undo\",\"U\"" } << "Undo=U"
            << "";
        QTest::newRow("an unknown action")
            << QStringList { "\"Sneeze\",\"S\"", "\"SendToSlot10\",\"S\"", "\"MoveMode\",\"S\"" }
            << "MoveMode=S"
            << "1,2";
        QTest::newRow("a key that does not read")
            << QStringList { "\"NextPicture\",\"Ctrl+Foo\"", "\"NextPicture\",\"Ctrl+\"" } << ""
            << "1,2";
        QTest::newRow("several chords, a modifier alone, Tab")
            << QStringList { "\"Undo\",\"Ctrl+K, Ctrl+Z\"", "\"Undo\",\"Shift\"",
                   "\"Undo\",\"Tab\"", "\"Undo\",\"Shift+Tab\"" }
            << ""
            << "1,2,3,4";
        QTest::newRow("the wrong number of fields")
            << QStringList { "\"NextPicture\"", "\"NextPicture\",\"N\",\"M\"", "a,b,c,d,e,f,g,h" }
            << ""
            << "1,2,3";
        QTest::newRow("a key bound twice: the first line holds")
            << QStringList { "\"NextPicture\",\"N\"", "\"CopyMode\",\"n\"", "\"NextPicture\",\"N\"",
                   "\"CopyMode\",\"B\"" }
            << "NextPicture=N;CopyMode=B"
            << "2,3";
        QTest::newRow("binary and enormous lines")
            << QStringList { QString::fromLatin1("\x01\xff\"\x7f,,\"", 7),
                   "\"NextPicture\"," + QString(100000, u'A'), "\"LastPicture\",\"E\"" }
            << "LastPicture=E"
            << "1,2";
    }
    void parsing()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, bound);
        QFETCH(QString, problemLines);
        const ParsedKeyBindings parsed = KeyBindingsFile::Parse(lines);
        QCOMPARE(Shown(parsed.bindings), bound);
        QCOMPARE(Lines(parsed.problems), problemLines);
        for (const KeyBindingProblem& problem : parsed.problems)
            QVERIFY(!problem.why.isEmpty());
        // What is bound is written back as it was read.
        QCOMPARE(Shown(KeyBindingsFile::Parse(KeyBindingsFile::Compose(parsed.bindings)).bindings),
            bound);
    }

    // The file in code page 932 and in UTF-8 behind a byte-order mark, with CR LF; a
    // file too large is read as far as the limit, and what follows is reported.
    void readingTheFile()
    {
        Sandbox base;
        const KeyBindingsFile file(base.Path());
        QVERIFY(file.Path().endsWith("/設定_キー.ini"));
        QCOMPARE(Shown(file.Load().bindings), QString());
        QVERIFY(file.Load().problems.isEmpty());

        base.Write(
            "設定_キー.ini", EncodeSettingsText("\"ZoomIn\",\"Ctrl+=\"\r\n\"ヘルプ\",\"F1\"\r\n"));
        QVERIFY(!base.Read("設定_キー.ini").startsWith("\xEF\xBB\xBF"));
        ParsedKeyBindings parsed = file.Load();
        QCOMPARE(Shown(parsed.bindings), QStringLiteral("ZoomIn=Ctrl+="));
        QCOMPARE(Lines(parsed.problems), QStringLiteral("2"));
        QVERIFY(file.DescribeProblems(parsed.problems).contains("2 行目: "));
        QVERIFY(file.DescribeProblems(parsed.problems).contains(file.Path()));

        base.Write("設定_キー.ini", "\xEF\xBB\xBF\"Undo\",\"\xC3\xA9\"\r\n\"Help\",\"F2\"");
        QCOMPARE(Shown(file.Load().bindings), QStringLiteral("Undo=É;Help=F2"));

        QByteArray big = "\"Help\",\"F2\"\r\n";
        while (big.size() <= KeyBindingsFile::kMaxBytes)
            big += "\"Help\",\"F3\"\r\n";
        base.Write("設定_キー.ini", big);
        parsed = file.Load();
        QCOMPARE(Shown(parsed.bindings), QStringLiteral("Help=F2 F3"));
        const QString said = file.DescribeProblems(parsed.problems);
        QVERIFY(said.contains("ファイルが大きすぎる"));
        // Thousands of problems: twenty are named, and the rest counted.
        QCOMPARE(said.count(u'\n'), 3 + 20);

        // A folder in its place is no keys file.
        QVERIFY(QFile::remove(file.Path()));
        QVERIFY(QDir().mkpath(file.Path()));
        QVERIFY(file.Load().bindings.IsEmpty());
        QVERIFY(file.Load().problems.isEmpty());
    }

    // An action the file gives no line keeps its default keys, less those the file
    // gives another action.
    void keysOfAnAction()
    {
        const KeyBindings bindings
            = KeyBindingsFile::Parse({ "\"Undo\",\"Space\"", "\"MoveMode\",\"\"" }).bindings;
        QCOMPARE(bindings.KeysOf(KeyAction::NextPicture, 1), Keys({ "Right" }));
        QCOMPARE(bindings.KeysOf(KeyAction::NextPicture, 0), QList<QKeySequence> {});
        QCOMPARE(bindings.KeysOf(KeyAction::Undo, 1), Keys({ "Space" }));
        QCOMPARE(bindings.KeysOf(KeyAction::MoveMode, 1), QList<QKeySequence> {});
        QCOMPARE(bindings.KeysOf(KeyAction::SendToSlot0 + 4, 1), Keys({ "4", "Num+4" }));
        QCOMPARE(bindings.ActionBoundTo(QKeySequence(Qt::Key_Space)[0]),
            std::optional<int>(KeyAction::Undo));
    }

    // The editor's working copy: a key another action has is named, and adding it takes
    // it over; unchanged actions write no line; restoring the defaults writes none.
    void editorLogic()
    {
        KeyBindings saved;
        bool saves = true;
        KeyEditor editor(KeyBindings {}, 1, [&](const KeyBindings& chosen) {
            saved = chosen;
            return saves;
        });
        editor.Select(KeyAction::NextPicture);
        editor.Capture(QKeyCombination(Qt::Key_M));
        QVERIFY(editor.CaptureNote().contains("「移動モード」"));
        QVERIFY(editor.CanAdd());
        editor.AddCaptured();
        QCOMPARE(editor.Keys(KeyAction::NextPicture), Keys({ "Space", "Right", "M" }));
        QCOMPARE(editor.KeysText(KeyAction::MoveMode), QStringLiteral("（なし）"));
        QVERIFY(!editor.CanAdd()); // it has it now
        editor.Capture(QKeyCombination(Qt::Key_Tab));
        QVERIFY(!editor.CanAdd());
        QVERIFY(editor.CaptureNote().contains("Tab"));
        editor.Select(KeyAction::Delete);
        editor.ClearKeys();
        QCOMPARE(
            Shown(editor.Result()), QStringLiteral("NextPicture=Space Right M;MoveMode=;Delete="));

        saves = false; // a failed save keeps the dialog open
        QVERIFY(!editor.Accept());
        QVERIFY(!editor.Accepted());
        saves = true;
        QVERIFY(editor.Accept());
        QCOMPARE(Shown(saved), QStringLiteral("NextPicture=Space Right M;MoveMode=;Delete="));

        editor.RestoreDefaults();
        QVERIFY(editor.Result().IsEmpty());
        QCOMPARE(editor.Keys(KeyAction::MoveMode), Keys({ "M" }));
    }
};

QTEST_GUILESS_MAIN(KeyBindingsTest)
#include "tst_key_bindings.moc"
