#include "HandOverRequest.h"

#include "FileNames.h"

#include <QtEndian>

namespace vorn {

QByteArray EncodeHandOverRequest(const QStringList& paths)
{
    QByteArray body;
    for (const QString& path : paths) {
        const QByteArray bytes = EncodeFileName(path);
        if (bytes.isEmpty() || bytes.contains('\0'))
            continue;
        if (body.size() + 1 + bytes.size() > qsizetype(kMaxHandOverBody))
            break;
        if (!body.isEmpty())
            body += '\0';
        body += bytes;
    }
    QByteArray request(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), request.data());
    return request + body;
}

HandOverRead ReadHandOverRequest(QByteArrayView received)
{
    HandOverRead read;
    if (received.size() < 4)
        return read;
    // The length is checked before anything is taken on trust.
    const quint32 length = qFromBigEndian<quint32>(received.data());
    if (length > kMaxHandOverBody || received.size() > qsizetype(4 + length)) {
        read.Is = HandOverRead::State::Broken;
        return read;
    }
    if (received.size() < qsizetype(4 + length))
        return read;
    const QByteArrayView body = received.sliced(4);
    for (qsizetype start = 0; start <= body.size();) {
        qsizetype end = body.indexOf('\0', start);
        if (end < 0)
            end = body.size();
        if (end > start)
            read.Paths << DecodeFileName(body.sliced(start, end - start));
        start = end + 1;
    }
    read.Is = HandOverRead::State::Complete;
    return read;
}

} // namespace vorn
