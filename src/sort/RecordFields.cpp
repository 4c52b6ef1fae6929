#include "RecordFields.h"

#include "platform/FileNames.h"

namespace vorn::record_fields {

QByteArray Field(const QString& text)
{
    return EncodeFileName(text).toPercentEncoding();
}

QString Text(const QByteArray& field)
{
    return DecodeFileName(QByteArray::fromPercentEncoding(field));
}

QByteArray Number(qint64 value)
{
    return QByteArray::number(value);
}

QList<QByteArray> StampFields(const FileStamp& stamp)
{
    return { Number(qint64(stamp.identity.device)), Number(qint64(stamp.identity.inode)),
        Number(stamp.size), Number(stamp.modifiedNs) };
}

qint64 FieldReader::Number(const QByteArray& field)
{
    bool read = false;
    const qint64 value = field.toLongLong(&read);
    ok_ = ok_ && read;
    return value;
}

bool FieldReader::Flag(const QByteArray& field)
{
    const qint64 value = Number(field);
    ok_ = ok_ && (value == 0 || value == 1);
    return value == 1;
}

FileStamp FieldReader::Stamp(const QList<QByteArray>& fields, qsizetype at)
{
    FileStamp read;
    read.identity.device = quint64(Number(fields[at]));
    read.identity.inode = quint64(Number(fields[at + 1]));
    read.size = Number(fields[at + 2]);
    read.modifiedNs = Number(fields[at + 3]);
    return read;
}

} // namespace vorn::record_fields
