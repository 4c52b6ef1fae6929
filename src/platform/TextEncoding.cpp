#include "TextEncoding.h"

#include "FileNames.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vorn {

namespace {

constexpr const char* kCodePage932 = "windows-31j";
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr char kEndOfFileMark = '\x1A';

// ICU's windows-31j table swaps the control codes 0x1A, 0x1C and 0x7F among
// themselves, where Windows code page 932 maps every byte below 0x80 to itself.
// None of the three can be the second byte of a double-byte character, so the
// swap is undone character by character around the codec.
QChar IcuToWindows(QChar c)
{
    switch (c.unicode()) {
    case 0x1C: return QChar(0x1A);
    case 0x7F: return QChar(0x1C);
    case 0x1A: return QChar(0x7F);
    default: return c;
    }
}

QChar WindowsToIcu(QChar c)
{
    switch (c.unicode()) {
    case 0x1A: return QChar(0x1C);
    case 0x1C: return QChar(0x7F);
    case 0x7F: return QChar(0x1A);
    default: return c;
    }
}

QString DecodeCodePage932(const QByteArray& bytes, bool* failed)
{
    QStringDecoder decoder(kCodePage932);
    QString text = decoder.decode(bytes);
    *failed = decoder.hasError();
    for (QChar& c : text)
        c = IcuToWindows(c);
    return text;
}

} // namespace

QString DecodeSettingsText(QByteArray bytes)
{
    if (bytes.startsWith(kUtf8Bom)) {
        // Only the one mark is the file's; a second belongs to the text. Bytes that are
        // not UTF-8 are a path's own (see FileNames.h) and read back to the same bytes.
        return DecodeFileName(QByteArrayView(bytes).sliced(kUtf8Bom.size()));
    }
    if (bytes.endsWith(kEndOfFileMark))
        bytes.chop(1);
    bool failed = false;
    return DecodeCodePage932(bytes, &failed);
}

bool IsWellEncodedSettingsText(const QByteArray& bytes)
{
    // Stateless: a character cut off at the end is an error too, not held for more.
    const bool utf8 = bytes.startsWith(kUtf8Bom);
    QStringDecoder decoder(utf8 ? "UTF-8" : kCodePage932, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(utf8 ? bytes.sliced(kUtf8Bom.size()) : bytes);
    return !decoder.hasError();
}

QByteArray EncodeSettingsText(const QString& text)
{
    QString mapped = text;
    for (QChar& c : mapped)
        c = WindowsToIcu(c);

    QStringEncoder encoder(kCodePage932);
    QByteArray encoded = encoder.encode(mapped);
    // Some characters (the wave dash, for one) are encoded by a best fit that reads
    // back as a different character, without an error: only an exact round trip
    // proves the text is representable.
    // A last 0x1A would read back as the end-of-file mark and be dropped.
    bool decodeFailed = false;
    if (!encoder.hasError() && !encoded.endsWith(kEndOfFileMark)
        && DecodeCodePage932(encoded, &decodeFailed) == text && !decodeFailed)
        return encoded;
    return kUtf8Bom + EncodeFileName(text);
}

} // namespace vorn
