/*
 * Checks TranslateKey with one table of key events, each row giving a key, modifiers and scan code
 * with the code and mask expected. QTest pairs keys_data() with keys() by name and runs keys()
 * once for each row, so a new case needs only a new row. Rows share no state and their order
 * doesn't matter.
 */
#include "sort/KeyTranslation.h"

#include <QTest>

using namespace vorn;

// QTest can hold a column only of a type the metatype system knows, and this must come before the
// column is added.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

// Qt key events become the virtual-key codes and masks the key map reads: by the key
// pressed, not the character Shift makes of it.
class KeyTranslationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        // Rows are streamed in this order and with exactly these types, hence the int() around
        // each Qt::Key.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("scanCode");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("mask");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        QTest::newRow("letter") << int(Qt::Key_M) << none << 0 << 77 << 0;
        // The mask is a sum: Shift 1, Ctrl 2, Alt 4, so Ctrl+Alt is 6. The keypad flag adds
        // nothing to it.
        QTest::newRow("letter with Ctrl+Alt")
            << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << 0
            << 76 << 6;
        QTest::newRow("main digit") << int(Qt::Key_3) << none << 0 << 51 << 0;
        // Keypad digits count from 96 and main ones from 48, so 3 is 99 here and 51 above.
        QTest::newRow("keypad digit") << int(Qt::Key_3) << keypad << 0 << 99 << 0;
        QTest::newRow("keypad digit with Ctrl")
            << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::KeypadModifier | Qt::ControlModifier)
            << 0 << 103 << 2;
        QTest::newRow("keypad plus") << int(Qt::Key_Plus) << keypad << 0 << 107 << 0;
        QTest::newRow("keypad minus") << int(Qt::Key_Minus) << keypad << 0 << 109 << 0;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << keypad << 0 << 13 << 0;
        QTest::newRow("keypad star is no digit") << int(Qt::Key_Asterisk) << keypad << 63 << 0 << 0;
        // The keypad flag alone makes no digit: an arrow there gets the same 37 as the arrow key.
        QTest::newRow("keypad arrow (Num Lock off)") << int(Qt::Key_Left) << keypad << 0 << 37 << 0;
        QTest::newRow("main plus, US") << int(Qt::Key_Plus) << shift << 21 << 187 << 1;
        QTest::newRow("main plus, Japanese") << int(Qt::Key_Plus) << shift << 47 << 187 << 1;
        QTest::newRow("main minus") << int(Qt::Key_Minus) << none << 20 << 189 << 0;
        QTest::newRow("shifted minus, US") << int(Qt::Key_Underscore) << shift << 20 << 189 << 1;
        // The key alone would say equals; scan code 20 is what makes it minus.
        QTest::newRow("shifted minus, Japanese") << int(Qt::Key_Equal) << shift << 20 << 189 << 1;
        // Scan codes 10 to 18 are the digits 1 to 9, and 19 is 0: 12 gives 3, so 48 + 3 = 51.
        QTest::newRow("Shift+3 by scan code") << int(Qt::Key_NumberSign) << shift << 12 << 51 << 1;
        QTest::newRow("Shift+2, Japanese by scan code")
            << int(Qt::Key_QuoteDbl) << shift << 11 << 50 << 1;
        // With scan code 0 the character decides, as on a US keyboard: # is 3 and ) is 0.
        QTest::newRow("Shift+3 without scan code")
            << int(Qt::Key_NumberSign) << shift << 0 << 51 << 1;
        QTest::newRow("Shift+0 without scan code")
            << int(Qt::Key_ParenRight) << shift << 0 << 48 << 1;
        QTest::newRow("0 by scan code") << int(Qt::Key_0) << none << 19 << 48 << 0;
        QTest::newRow("space") << int(Qt::Key_Space) << shift << 65 << 32 << 1;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 22 << 8 << 0;
        QTest::newRow("enter") << int(Qt::Key_Return) << none << 36 << 13 << 0;
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << 119 << 46 << 0;
        QTest::newRow("left") << int(Qt::Key_Left) << none << 113 << 37 << 0;
        QTest::newRow("up") << int(Qt::Key_Up) << none << 111 << 38 << 0;
        QTest::newRow("right") << int(Qt::Key_Right) << shift << 114 << 39 << 1;
        QTest::newRow("down") << int(Qt::Key_Down) << none << 116 << 40 << 0;
        QTest::newRow("home") << int(Qt::Key_Home) << none << 110 << 36 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << shift << 115 << 35 << 1;
        QTest::newRow("keypad home (Num Lock off)") << int(Qt::Key_Home) << keypad << 79 << 36 << 0;
        QTest::newRow("shift itself") << int(Qt::Key_Shift) << shift << 50 << 16 << 1;
        // A key with no translation gives code 0.
        QTest::newRow("unused key") << int(Qt::Key_F5) << none << 71 << 0 << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, scanCode);
        QFETCH(int, code);
        QFETCH(int, mask);
        // The parentheses keep the comma within the braces from splitting the macro's arguments.
        QCOMPARE(TranslateKey(key, modifiers, quint32(scanCode)), (VirtualKey { code, mask }));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(KeyTranslationTest)
#include "tst_key_translation.moc"
