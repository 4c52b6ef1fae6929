#pragma once

#include "AtomicFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorn {

// Line-oriented settings text files (see TextEncoding.h for the encodings).

// Splits decoded text into lines. CR LF, a lone CR and a lone LF each end a line
// (files edited by hand on Linux end their lines in LF); the line ends are not part of
// the lines, and text after the last line end is one more line.
QStringList SplitTextLines(const QString& text);

// Reads every line of the file, or nothing when it is missing or cannot be read.
std::optional<QStringList> ReadTextLines(const QString& path);

// What reads a file's lines for a loader: ReadTextLines, or lines read ahead
// (TextLinesAhead).
using TextLinesReader = std::function<std::optional<QStringList>(const QString& path)>;

// The bytes of a settings file: each line followed by CR LF. A line break inside a
// line would shift every line after it (a Linux folder name may hold one), so any CR
// or LF within a line is written as a blank.
QByteArray EncodeTextLines(const QStringList& lines);

// Writes the lines as EncodeTextLines makes them, replacing the file atomically.
FileWriteResult WriteTextLines(const QString& path, const QStringList& lines);

} // namespace vorn
