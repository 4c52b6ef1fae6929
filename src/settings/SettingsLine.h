#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vorn {

// A settings line: comma-separated fields, the first being the key. Double quotation
// marks switch quoting on and off and are not part of the text; a comma inside quotes
// belongs to the field. There is no escape for a quotation mark.
using SettingsFields = std::array<QString, 7>;

// Splits `line` into `fields` (emptied by the caller) and returns the field count,
// or 0 for an empty line and for a line with an eighth field, where splitting stops
// with the fields collected so far kept.
int SplitSettingsLine(const QString& line, SettingsFields& fields);

// The number a field's text begins with, blanks before it skipped; 0 when it does not
// begin with one. "12.5kg" reads as 12.5.
double LeadingNumber(const QString& text);

// LeadingNumber taken to the nearest whole number, a half going to the even neighbour.
// Nothing when that lies outside [min, max], so an absurd value leaves the setting it
// was meant for as it was.
std::optional<int> LeadingWholeNumber(const QString& text, int min, int max);

// The field's value when its whole text (blanks around it aside) is a whole number
// that fits 32 bits; nothing otherwise.
std::optional<int> WholeNumberField(const QString& text);

// Field values as the writer puts them: every text in quotation marks, numbers bare.
QString QuotedField(const QString& text);

} // namespace vorn
