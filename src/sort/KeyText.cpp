#include "KeyText.h"

#include <QKeySequence>
#include <QMetaEnum>

#include <algorithm>

namespace vorn {

namespace {

constexpr QLatin1StringView kNamePrefix("Key_");

const QMetaEnum& KeyNames()
{
    static const QMetaEnum names = QMetaEnum::fromType<Qt::Key>();
    return names;
}

// Qt's own name for the key, without its "Key_": "QuoteDbl", "Dead_Grave"; empty for a
// key Qt has no name for.
QString NameOf(int key)
{
    const char* name = KeyNames().valueToKey(key);
    if (name == nullptr || key == Qt::Key_unknown)
        return QString();
    return QString::fromLatin1(name).mid(kNamePrefix.size());
}

// The modifiers as Qt's portable text writes them, "Ctrl+Shift+", so that a named key
// reads with the same modifiers as every other key.
QString ModifierText(Qt::KeyboardModifiers modifiers)
{
    QString text
        = QKeySequence(QKeyCombination(modifiers, Qt::Key_A)).toString(QKeySequence::PortableText);
    text.chop(1);
    return text;
}

std::optional<QKeyCombination> ReadPortable(QStringView text)
{
    const QKeySequence key = QKeySequence::fromString(text.toString(), QKeySequence::PortableText);
    // A key whose written form reads back as another would change when saved.
    if (key.count() != 1 || !KeyText::IsKnown(key[0].key())
        || QKeySequence::fromString(
               key.toString(QKeySequence::PortableText), QKeySequence::PortableText)
            != key)
        return std::nullopt;
    return key[0];
}

bool IsNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
        || c == u'_';
}

// "Ctrl+Shift+QuoteDbl": the modifiers as Qt's portable text writes them (in any letter
// case), then a key's name, which holds no "+" and matches in its own letter case
// (Dead_a and Dead_A are two keys).
std::optional<QKeyCombination> ReadNamed(QStringView text)
{
    const qsizetype plus = text.lastIndexOf(u'+');
    const QStringView name = text.sliced(plus + 1);
    if (name.isEmpty() || !std::all_of(name.begin(), name.end(), IsNameCharacter))
        return std::nullopt;
    bool named = false;
    const int key = KeyNames().keyToValue((kNamePrefix + name.toString()).toLatin1(), &named);
    if (!named || !KeyText::IsKnown(key))
        return std::nullopt;
    Qt::KeyboardModifiers modifiers;
    if (plus >= 0) {
        const QKeySequence prefix = QKeySequence::fromString(
            text.first(plus + 1).toString() + u'A', QKeySequence::PortableText);
        // Each modifier once, as Qt writes them: nothing else may stand before the name.
        if (prefix.count() != 1 || prefix[0].key() != Qt::Key_A
            || ModifierText(prefix[0].keyboardModifiers())
                    .compare(text.first(plus + 1), Qt::CaseInsensitive)
                != 0)
            return std::nullopt;
        modifiers = prefix[0].keyboardModifiers();
    }
    return QKeyCombination(modifiers, Qt::Key(key));
}

} // namespace

bool KeyText::IsKnown(int key)
{
    if (key == 0 || key == Qt::Key_unknown)
        return false;
    if (KeyNames().valueToKey(key) != nullptr)
        return true;
    if (key < 0 || key > 0x10FFFF || QChar::isSurrogate(char32_t(key)))
        return false;
    switch (QChar::category(char32_t(key))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other: return true;
    default: return false;
    }
}

std::optional<QKeyCombination> KeyText::Read(QStringView text)
{
    if (const auto key = ReadPortable(text))
        return key;
    return ReadNamed(text);
}

QString KeyText::Of(QKeyCombination chord)
{
    QString portable = QKeySequence(chord).toString(QKeySequence::PortableText);
    // A field is quoted with '"' and has its blanks trimmed when it is read.
    if (!portable.contains(u'"') && portable.trimmed() == portable && Read(portable) == chord)
        return portable;
    const QString modifiers = ModifierText(chord.keyboardModifiers());
    QString named = modifiers + NameOf(chord.key());
    if (Read(named) == chord)
        return named;
    return modifiers + QStringLiteral("0x") + QString::number(int(chord.key()), 16).toUpper();
}

} // namespace vorn
