/*
 * Converts file names between the bytes the file system holds and QString text without losing a
 * byte, and builds the form a user reads. Decoding copies runs of valid UTF-8 and puts one lone
 * low surrogate in place of each byte outside them. Encoding finds those code units with the same
 * test and turns them back into bytes. The readable form starts from the decoded name and encodes
 * it again when it needs the raw bytes. The functions share no state beyond the constants.
 */
#include "FileNames.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vorn {

namespace {

// Byte 0xE9 becomes U+DCE9. The range starts at 0xDC80 because bytes below 0x80 are valid UTF-8 by
// themselves and are never escaped.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
qsizetype ValidSequence(QByteArrayView bytes)
{
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // Reads the first byte unchecked, so `bytes` must not be empty.
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // These bounds apply to the second byte alone. After 0xE0 it must be at least 0xA0, so the
    // overlong E0 80 80 is refused; after 0xF4 at most 0x8F, which keeps the result within
    // U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the name gives 0 instead of a
    // read past it.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (!IsContinuation(at(i)))
            return 0;
    return length;
}

// Valid UTF-8 as text; a byte-order mark at its start is a character of the name.
QString Utf8Text(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

// A unit in the range that follows a high surrogate is half of a real character: U+1F480 is D83D
// DC80, and must not be taken for byte 0x80.
bool IsEscape(const QString& name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c >= kFirstEscape && c <= kLastEscape && (i == 0 || !name[i - 1].isHighSurrogate());
}

} // namespace

QString DecodeFileName(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return Utf8Text(bytes);
    QString name;
    name.reserve(bytes.size());
    qsizetype run = 0; // the start of the valid text not yet added
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = ValidSequence(bytes.sliced(i));
        if (length > 0) {
            i += length;
            continue;
        }
        name += Utf8Text(bytes.sliced(run, i - run));
        name += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        // Steps over one byte, not a whole broken sequence, so valid text right after it is still
        // found: E3 41 gives U+DCE3, then "A".
        run = ++i;
    }
    name += Utf8Text(bytes.sliced(run));
    return name;
}

QByteArray EncodeFileName(const QString& name)
{
    if (!HasForeignBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsEscape(name, i))
            continue;
        bytes += QStringView(name).sliced(run, i - run).toUtf8();
        bytes += char(name[i].unicode() - kEscapeBase);
        run = i + 1;
    }
    bytes += QStringView(name).sliced(run).toUtf8();
    return bytes;
}

bool HasForeignBytes(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsEscape(name, i))
            return true;
    return false;
}

namespace {

// Opens every escape in a name as shown; one that is part of the name is doubled.
constexpr char16_t kOpener = u'\u27E8';
constexpr char16_t kCloser = u'\u27E9';

QString WithOpenersDoubled(const QString& text)
{
    if (!text.contains(QChar(kOpener)))
        return text;
    QString doubled = text;
    return doubled.replace(QChar(kOpener), QString(2, QChar(kOpener)));
}

} // namespace

QString ShownFileName(const QString& name)
{
    if (!HasForeignBytes(name))
        return WithOpenersDoubled(name);
    // Read as code page 932 only where that reads back to the very bytes: two names
    // must never read the same.
    const QByteArray bytes = EncodeFileName(name);
    QStringDecoder shiftJis("windows-31j", QStringDecoder::Flag::Stateless);
    if (shiftJis.isValid()) {
        const QString decoded = shiftJis.decode(bytes);
        QStringEncoder back("windows-31j", QStringEncoder::Flag::Stateless);
        // Each hasError reports on the conversion before it, so the encoder's must be asked after
        // encode.
        if (!shiftJis.hasError() && back.isValid() && back.encode(decoded) == bytes
            && !back.hasError())
            return WithOpenersDoubled(decoded) + QStringLiteral(" ") + QChar(kOpener)
                + QStringLiteral("SJIS") + QChar(kCloser);
    }
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsEscape(name, i)) {
            // Escapes start at 0x80, so two digits always suffice: byte 0xE9 shows as ⟨E9⟩.
            shown += QChar(kOpener)
                + QStringLiteral("%1")
                      .arg(name[i].unicode() - kEscapeBase, 2, 16, QLatin1Char('0'))
                      .toUpper()
                + QChar(kCloser);
        } else if (name[i] == QChar(kOpener)) {
            shown += QString(2, QChar(kOpener));
        } else {
            shown += name[i];
        }
    }
    return shown;
}

} // namespace vorn
