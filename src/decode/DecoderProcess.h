#pragma once

#include "DecoderProtocol.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace vorn {

// One decoder helper (vorn-decoder) seen from the window: started with one end of a
// socket pair, spoken to through it, and killed, never waited for. Everything happens
// on the window's thread; replies arrive through its event loop.
class DecoderProcess final : public QObject {
    Q_OBJECT

public:
    DecoderProcess(const QString& program, const QStringList& arguments);
    ~DecoderProcess() override; // kills the helper

    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Starts the helper; false when it cannot be started at all.
    bool Start();
    // Whether it has said hello: loaded, confined and listening.
    bool IsReady() const { return ready_ && pid_ > 0; }
    // Whether it ever said hello (one that ended before did not start properly).
    bool WasReady() const { return ready_; }
    bool IsRunning() const { return pid_ > 0; }

    // Sends a request, with the picture's descriptor for a decode (kept by the caller).
    bool Send(const decoding::Request& request, int fd);

    // Ends the helper at once (SIGKILL); Ended follows.
    void Kill();

Q_SIGNALS:
    void Ready();
    // A reply, with the memory file of a decoded picture (the receiver closes it, or -1).
    void Replied(const decoding::Reply& reply, int pixels);
    // The helper has gone: it crashed, was killed, or broke the protocol.
    void Ended();

private:
    void OnReadable();
    void End();

    QString program_;
    QStringList arguments_;
    int socket_ = -1;
    int pid_ = 0;
    bool ready_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vorn
