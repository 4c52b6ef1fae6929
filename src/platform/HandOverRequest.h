#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace vorn {

// What a later start sends the running program: the length of the body in four bytes
// (big-endian), then the body, the paths' exact bytes as the file system has them, each
// but the last followed by a zero byte, which no path can hold. A program that knows
// one path only reads the first.
constexpr quint32 kMaxHandOverBody = 1024 * 1024;

// The request for `paths`; empty ones are left out, and those beyond what a body holds
// from the end.
QByteArray EncodeHandOverRequest(const QStringList& paths);

// What has arrived of a request so far.
struct HandOverRead {
    enum class State {
        Incomplete, // more is needed
        Complete, // `Paths` holds the request (empty ones left out)
        Broken, // not a request: a length beyond any, or more than it announced
    };
    State Is = State::Incomplete;
    QStringList Paths;
};
HandOverRead ReadHandOverRequest(QByteArrayView received);

} // namespace vorn
