/*
 * Turns the bytes of a settings file into lines and back: reading decodes the whole content before
 * splitting it, and writing joins the cleaned lines into one text, encodes that once and hands the
 * bytes to the atomic writer.
 */
#include "TextLineFile.h"

#include "TextEncoding.h"

#include <QFile>

namespace vorn {

QStringList SplitTextLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // The LF of a CR LF pair is skipped, or "a\r\nb" would give an empty line between a and b.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text that ends in a line end adds nothing here: "a\n" is one line, and empty text gives no
    // lines.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> ReadTextLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return SplitTextLines(DecodeSettingsText(bytes));
}

QByteArray EncodeTextLines(const QStringList& lines)
{
    QString text;
    for (QString line : lines) {
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        text += line;
        text += QStringLiteral("\r\n");
    }
    return EncodeSettingsText(text);
}

FileWriteResult WriteTextLines(const QString& path, const QStringList& lines)
{
    return WriteFileAtomically(path, EncodeTextLines(lines));
}

} // namespace vorn
