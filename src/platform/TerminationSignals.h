#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vorn {

// Turns the signals that ask the program to end (SIGTERM from a logout or a service
// manager, SIGHUP when its terminal or session goes) into a Qt signal on the thread
// that made this object, so that the program ends as it does when its window is
// closed instead of being cut off where it stands.
//
// A signal handler may interrupt any code on any thread, so it only writes the
// signal's number into a pipe (write is async-signal-safe); the pipe's read end wakes
// the event loop, which does the rest. The signals are not blocked, so the helper
// processes the program starts have the default dispositions after exec.
// One object at a time; the handlers before it come back when it goes.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::initializer_list<int> signals, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place (a pipe could be made).
    bool IsListening() const { return notifier_ != nullptr; }

Q_SIGNALS:
    // Once for each signal that arrived (signals that arrive together may merge).
    void Received(int signal);

private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
    std::vector<std::pair<int, struct sigaction>> previous_;
};

} // namespace vorn
