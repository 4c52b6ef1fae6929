#pragma once

#include "platform/FileOperations.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorn::record_fields {

// The fields of the program's own record files (the undo journal, the records of shots
// under way): separated by tabs, each percent-encoded so that no tab or line end within
// a path can split a line. Paths keep their exact bytes, UTF-8 or not.
QByteArray Field(const QString& text);
QString Text(const QByteArray& field);
QByteArray Number(qint64 value);
// A file's stamp as four numbers: device, inode, length, modification time.
QList<QByteArray> StampFields(const FileStamp& stamp);

// Reads numbers back from fields that may hold anything: every field read must be a
// whole number, or Ok() says false for the whole line.
class FieldReader {
public:
    qint64 Number(const QByteArray& field);
    bool Flag(const QByteArray& field); // 0 or 1
    FileStamp Stamp(const QList<QByteArray>& fields, qsizetype at);
    bool Ok() const { return ok_; }

private:
    bool ok_ = true;
};

} // namespace vorn::record_fields
