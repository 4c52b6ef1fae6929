#pragma once

#include <QByteArray>
#include <QString>

namespace vorn {

// The settings files are Shift-JIS (code page 932) so that files written by earlier
// copies of the program, and by users' editors on Japanese systems, read unchanged.
// Names and paths on Linux often hold characters that code page 932 has no code for;
// writing those as '?' would leave a slot pointing at a folder that does not exist.
// Such text is written as UTF-8 behind a byte-order mark instead, and the reader
// accepts both forms.

// Decodes a whole settings file: UTF-8 when it starts with a byte-order mark,
// code page 932 otherwise. A trailing end-of-file mark (0x1A) is dropped.
QString DecodeSettingsText(QByteArray bytes);

// Whether the text decodes as DecodeSettingsText reads it with no stand-in for bytes its
// encoding has no character for (code page 932 outside its table, UTF-8 that is not):
// for readers that must not take a stand-in for what the user wrote. The text begins
// with the byte-order mark when its file does.
bool IsWellEncodedSettingsText(const QByteArray& bytes);

// Encodes a whole settings file: code page 932 when every character survives a
// round trip through it, otherwise UTF-8 with a byte-order mark.
QByteArray EncodeSettingsText(const QString& text);

} // namespace vorn
