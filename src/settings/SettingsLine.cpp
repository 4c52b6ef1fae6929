#include "SettingsLine.h"

#include <cmath>
#include <limits>

namespace vorn {

int SplitSettingsLine(const QString& line, SettingsFields& fields)
{
    // The text between quotation marks and commas goes into the fields in runs, not a
    // character at a time: a settings file with every page registered has thousands
    // of lines, read while the window starts.
    int index = 0;
    bool quoting = false;
    qsizetype runStart = 0;
    const qsizetype length = line.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = line.at(i);
        const bool separates = c == u',' && !quoting;
        if (c != u'"' && !separates)
            continue;
        fields.at(index) += QStringView(line).sliced(runStart, i - runStart);
        runStart = i + 1;
        if (c == u'"') {
            quoting = !quoting;
        } else if (++index > static_cast<int>(fields.size()) - 1) {
            return 0;
        }
    }
    fields.at(index) += QStringView(line).sliced(runStart, length - runStart);
    return fields.at(0).isEmpty() ? index : index + 1;
}

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text.at(i)))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text.at(i)))
        ++i, ++digits;
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && IsDigit(text.at(i)))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        if (j < n && IsDigit(text.at(j))) {
            while (j < n && IsDigit(text.at(j)))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // An overflow reads as an infinity, which no whole-number setting accepts.
    return ok || std::isinf(value) ? value : 0;
}

std::optional<int> LeadingWholeNumber(const QString& text, int min, int max)
{
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const double rounded = std::nearbyint(LeadingNumber(text));
    if (rounded < min || rounded > max)
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<int> WholeNumberField(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString QuotedField(const QString& text)
{
    // The format cannot carry a quotation mark inside a text: one would end the quoted
    // part early and shift what follows, so it is left out.
    QString plain = text;
    plain.remove(u'"');
    return u'"' + plain + u'"';
}

} // namespace vorn
