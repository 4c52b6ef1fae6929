#include "platform/TextEncoding.h"
#include "sort/KeyBindings.h"
#include "sort/KeyEditor.h"
#include "sort/KeyText.h"
#include "support/TestSupport.h"

#include <QMetaEnum>
#include <QTest>

#include <set>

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

// Every chord the editor can be handed: each key Qt has a name for, with every set of
// the modifiers a binding keeps, as the capture field makes them of a key event.
QList<QKeyCombination> EditorChords()
{
    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    const std::array kept { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
        Qt::MetaModifier, Qt::KeypadModifier };
    std::set<int> seen;
    QList<QKeyCombination> chords;
    for (int i = 0; i < keys.keyCount(); ++i) {
        for (unsigned set = 0; set < 1U << kept.size(); ++set) {
            Qt::KeyboardModifiers modifiers;
            for (std::size_t m = 0; m < kept.size(); ++m) {
                if (set & (1U << m))
                    modifiers |= kept.at(m);
            }
            const QKeyCombination chord = ChordOf(keys.value(i), modifiers, 0);
            if (KeyActions::IsBindable(chord) && seen.insert(chord.toCombined()).second)
                chords << chord;
        }
    }
    return chords;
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

    // Every chord the editor can be handed: what it saves reads back as the same key,
    // or it refuses the key and says why. Qt writes 59 named keys (dead keys, Compose,
    // `"`, "µ" among them) as text it cannot read back; with their names every one of
    // them is saved.
    void everyChordTheEditorTakesReadsBack()
    {
        const QList<QKeyCombination> chords = EditorChords();
        QVERIFY2(chords.size() > 14000, qPrintable(QString::number(chords.size())));
        int refused = 0;
        for (const QKeyCombination chord : chords) {
            QByteArray written;
            KeyEditor editor(KeyBindings {}, 1, [&](const KeyBindings& chosen) {
                written = KeyBindingsFile::Encode(chosen);
                return true;
            });
            editor.Select(KeyAction::Undo);
            editor.ClearKeys(); // so that Ctrl+Z, its own, is a key to add too
            editor.Capture(chord);
            const QString key = KeyText::Of(chord);
            if (!editor.CanAdd()) {
                ++refused;
                QVERIFY2(
                    editor.CaptureNote().contains("同じキーとして読み込めません"), qPrintable(key));
                continue;
            }
            editor.AddCaptured();
            QVERIFY(editor.Accept());
            const ParsedKeyBindings back = KeyBindingsFile::Read(written);
            QVERIFY2(back.problems.isEmpty(), qPrintable(key));
            QVERIFY2(back.bindings == editor.Result(), qPrintable(key + " " + written));
            QVERIFY2(back.bindings.KeysOf(KeyAction::Undo, 1) == QList { QKeySequence(chord) },
                qPrintable(key));
        }
        QCOMPARE(refused, 0);

        // What no text can name is refused, saying why: a control character, a
        // private-use one, a lower-case letter Qt reads as its capital.
        for (const int odd : { 0x7F, 0xE000, 0xE9 }) {
            KeyEditor editor(KeyBindings {}, 1, nullptr);
            editor.Capture(QKeyCombination(Qt::ControlModifier, Qt::Key(odd)));
            QVERIFY(!editor.CanAdd());
            const QString note = editor.CaptureNote();
            QVERIFY2(note.startsWith("Ctrl+0x") && note.contains("（キーを読み取れません）"),
                qPrintable(note));
        }
    }

    // The keys Qt's portable text does not carry through the file get a name there, the
    // others keep the text they always had; each reads back as itself.
    void awkwardKeys_data()
    {
        QTest::addColumn<QKeyCombination>("chord");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, QKeyCombination chord, const QString& text) {
            QTest::newRow(name) << chord << text;
        };
        row("quotation mark", QKeyCombination(Qt::Key_QuoteDbl), "QuoteDbl");
        row("shifted quotation mark", Qt::SHIFT | Qt::Key_QuoteDbl, "Shift+QuoteDbl");
        row("keypad quotation mark", Qt::KeypadModifier | Qt::Key_QuoteDbl, "Num+QuoteDbl");
        row("micro sign", QKeyCombination(Qt::Key_mu), "mu");
        row("y diaeresis", Qt::ALT | Qt::Key_ydiaeresis, "Alt+ydiaeresis");
        row("no-break space", QKeyCombination(Qt::Key_nobreakspace), "nobreakspace");
        row("dead grave", QKeyCombination(Qt::Key_Dead_Grave), "Dead_Grave");
        row("dead a, not dead A", QKeyCombination(Qt::Key_Dead_a), "Dead_a");
        row("Compose", Qt::CTRL | Qt::ALT | Qt::Key_Multi_key, "Ctrl+Alt+Multi_key");
        row("semicolon", Qt::CTRL | Qt::Key_Semicolon, "Ctrl+;");
        row("equals", QKeyCombination(Qt::Key_Equal), "=");
        row("comma", Qt::SHIFT | Qt::Key_Comma, "Shift+,");
        row("plus", QKeyCombination(Qt::Key_Plus), "+");
        row("Ctrl and plus", Qt::CTRL | Qt::Key_Plus, "Ctrl++");
        row("keypad plus", Qt::KeypadModifier | Qt::Key_Plus, "Num++");
        row("space", Qt::SHIFT | Qt::Key_Space, "Shift+Space");
        row("backslash", QKeyCombination(Qt::Key_Backslash), "\\");
        row("yen sign", QKeyCombination(Qt::Key_yen), "¥");
        row("capital letter with accent", QKeyCombination(Qt::Key_Eacute), "É");
        row("Greek capital", QKeyCombination(Qt::Key(0x39C)), "Μ");
        row("every modifier",
            QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier
                    | Qt::MetaModifier | Qt::KeypadModifier,
                Qt::Key_QuoteDbl),
            "Meta+Ctrl+Alt+Shift+Num+QuoteDbl");
    }
    void awkwardKeys()
    {
        QFETCH(QKeyCombination, chord);
        QFETCH(QString, text);
        QCOMPARE(KeyText::Of(chord), text);
        QCOMPARE(KeyBindingsFile::WhyNotReadBack(KeyAction::Help, chord), QString());
        KeyBindings bindings;
        bindings.Bind(KeyAction::Help, { QKeySequence(chord) });
        const QByteArray bytes = KeyBindingsFile::Encode(bindings);
        QVERIFY2(DecodeSettingsText(bytes).contains("\"Help\",\"" + text + "\"\r\n"),
            qPrintable(DecodeSettingsText(bytes)));
        const ParsedKeyBindings back = KeyBindingsFile::Read(bytes);
        QVERIFY(back.problems.isEmpty());
        QVERIFY(back.bindings == bindings);
    }

    // Lines no key can be taken from: bytes the file's encoding has no character for,
    // text that names no key the program knows, what another encoding made of a key.
    // Each is a problem on its own line, binds nothing, and leaves the next line alone.
    void hostileLines_data()
    {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("why");
        const QByteArray cp932;
        const QByteArray utf8 = "\xEF\xBB\xBF";
        const QString undecodable = "文字として読めないバイト";
        const QString unknown = "キーを読み取れません";
        const auto row = [](const char* name, const QByteArray& mark, const QByteArray& line,
                             const QString& why) { QTest::newRow(name) << mark << line << why; };
        row("a byte code page 932 lacks", cp932, "\"Undo\",\"\xA0\"", undecodable);
        row("a lead byte without its second", cp932, "\"Undo\",\"\x81\"", undecodable);
        row("a lead byte at the end", cp932, "\"Undo\",\x81", undecodable);
        row("a byte code page 932 lacks, in the action", cp932, "\"Und\x80o\",\"U\"", undecodable);
        row("a byte UTF-8 lacks", utf8, "\"Undo\",\"\xFF\"", undecodable);
        row("a UTF-8 character cut short", utf8, "\"Undo\",\"\xC3\"", undecodable);
        row("a UTF-8 character cut off at the end", utf8, "\"Undo\",\xE3\x81", undecodable);
        row("the stand-in character itself", cp932, "\"Undo\",\"\x7F\"", unknown);
        row("a control character", cp932, "\"Undo\",\"Ctrl+\x01\"", unknown);
        row("a private-use character", utf8, "\"Undo\",\"\xEE\x80\x80\"", unknown);
        row("a name in the wrong case", cp932, "\"Undo\",\"quotedbl\"", unknown);
        row("a name Qt has not", cp932, "\"Undo\",\"Dead_Nothing\"", unknown);
        row("a name behind no modifier", cp932, "\"Undo\",\"Hyper+QuoteDbl\"", unknown);
        row("a name behind a lone plus", cp932, "\"Undo\",\"+QuoteDbl\"", unknown);
        row("a name behind a modifier twice", cp932, "\"Undo\",\"Ctrl+Ctrl+QuoteDbl\"", unknown);
        row("a code", cp932, "\"Undo\",\"0xE000\"", unknown);
        row("UTF-8 read as code page 932", cp932, "\"Undo\",\"\xC2\xB5\"", unknown); // ﾂｵ
        row("what Qt writes for a dead key", utf8, "\"Undo\",\"\xE1\x9F\x84?\"", unknown);
    }
    void hostileLines()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, line);
        QFETCH(QString, why);
        const ParsedKeyBindings parsed = KeyBindingsFile::Read(
            mark + "\"Help\",\"F2\"\r\n" + line + "\r\n\"Help\",\"F3\"\r\n");
        QCOMPARE(Shown(parsed.bindings), QStringLiteral("Help=F2 F3"));
        QCOMPARE(Lines(parsed.problems), QStringLiteral("2"));
        QVERIFY2(parsed.problems[0].why.contains(why), qPrintable(parsed.problems[0].why));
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
