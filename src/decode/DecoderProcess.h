#pragma once

#include "DecoderProtocol.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace vorn {

class NameAnswerer;

// Whether the user asked to see what the helper programs (vorn-decoder,
// vorn-plugin-check) write to their standard output and error: VORN_HELPER_OUTPUT=1.
// Otherwise it goes to /dev/null, as a plug-in's or a library's chatter is no message
// for the user and could be made to look like one.
bool HelperOutputWanted();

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

    // Starts the helper; false when it cannot be started at all, with StartError saying
    // why (an errno value).
    bool Start();
    int StartError() const { return startError_; }
    // Whether it has said hello: loaded, confined and listening.
    bool IsReady() const { return ready_ && pid_ > 0; }
    // Whether it ever said hello (one that ended before did not start properly).
    bool WasReady() const { return ready_; }
    bool IsRunning() const { return pid_ > 0; }
    int Pid() const { return pid_; }
    // What confines it, as its hello said (decoding::kWall*); 0 before the hello.
    std::uint32_t Walls() const { return walls_; }
    // Whether the window answers its opening of the picture by name.
    bool AnswersNames() const;
    // Once it has ended, its exit status (as waitpid gives it), or -1 until it is known.
    int ExitStatus() const { return *exitStatus_; }
    // Once Ended has come for a helper that never said hello: the code it exited with,
    // or nothing when a signal ended it. A helper that cannot work here says why in it.
    std::optional<int> ExitCode() const { return exitCode_; }

    // Sends a request, with the picture's descriptor for a decode (kept by the caller),
    // which stands for the request's picture name until its reply.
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
    void AwaitExit(int polls);

    QString program_;
    QStringList arguments_;
    int socket_ = -1;
    int pid_ = 0;
    int exiting_ = 0; // ended before its hello, not yet reaped
    int startError_ = 0;
    bool ready_ = false;
    std::uint32_t walls_ = 0;
    std::optional<int> exitCode_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<NameAnswerer> answerer_;
    // Shared with the reaping that may finish after this object has gone.
    std::shared_ptr<int> exitStatus_ = std::make_shared<int>(-1);
};

} // namespace vorn
