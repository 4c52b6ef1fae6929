#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace vorn {

// A Linux file name is bytes, and not always UTF-8: pictures unpacked from old
// Japanese archives have Shift-JIS names, others Latin-1 ones. The program keeps every
// name exactly: a byte that is not part of valid UTF-8 stands in the name's text as
// the lone code unit U+DC80 + byte (which valid UTF-8 can never give), and goes back to
// the same byte whenever the name reaches the file system. Every path the program
// hands to the system goes through EncodeFileName, every name it reads through
// DecodeFileName.

QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(const QString& name);

// True when the name holds bytes that are not UTF-8.
bool HasForeignBytes(const QString& name);

// A name as the user reads it, never the same for two different names: as it is when
// it is UTF-8; else its bytes read as code page 932 where they are Shift-JIS that reads
// back to the same bytes, followed by " ⟨SJIS⟩"; else with each foreign byte as ⟨HH⟩
// (U+27E8, two hex digits, U+27E9). A ⟨ that is part of a name shows doubled, so no
// typed name can read like a foreign byte.
QString ShownFileName(const QString& name);

} // namespace vorn
