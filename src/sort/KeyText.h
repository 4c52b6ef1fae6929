#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringView>

#include <optional>

namespace vorn {

// How a key is spelled in the keys file, and so everywhere the user reads one: Qt's
// portable text ("Shift+Space", "Num+1", "Ctrl+,") wherever that reads back as the same
// key, and otherwise Qt's name for the key behind the modifiers ("Shift+QuoteDbl",
// "Dead_Grave", "mu"). The names are needed where the portable text fails: `"` cannot be
// held by a quoted field, Qt writes dead keys and Compose as characters it cannot read,
// and it reads a lower-case letter such as "µ" as its capital.
class KeyText {
public:
    // The key's text in the keys file. A key no text reads back as (a control character,
    // one of no script) gets its code, "0xE000", which reads as nothing.
    static QString Of(QKeyCombination chord);

    // The single key a text names: Qt's portable text first, so that every line an
    // earlier copy of the program read means what it meant, then a key's name. Nothing
    // for a text that names no key the program knows.
    static std::optional<QKeyCombination> Read(QStringView text);

    // Whether the key is one the program knows: a key Qt names, or a letter, digit,
    // punctuation mark or symbol. Anything else in a keys file is a character that
    // happened to be there (a stray control code, a private-use character), not a key.
    static bool IsKnown(int key);
};

} // namespace vorn
