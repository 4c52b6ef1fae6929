#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

namespace vorn {

// A file of its own in the config folder that names every temporary copy before it is
// made, and says when it is gone again (published under its real name, or removed).
// When the program is killed part way through a copy, the next start removes exactly
// the temporaries the ledger still names, in whatever folder they are, at once.
class CopyLedger {
public:
    // What the last run left in the ledger is set aside at once (as `path`.last), for
    // RemoveLeftovers; this run's copies go into a ledger of their own.
    explicit CopyLedger(const QString& path);

    // Names the temporary `path` (the copy is not made yet); flushed, so that it is
    // on the disk before the temporary can be. False when the ledger cannot be written.
    bool Begin(const QByteArray& path);
    // The temporary `path` is gone.
    void End(const QByteArray& path);

    // Removes what a killed run left: each temporary the last run's ledger names that
    // was never ended, when it is still a regular file of a temporary copy's name; then
    // that ledger goes. What it holds is checked, not trusted: a line that names
    // anything else is passed over. May run on any thread, beside this run's copies.
    void RemoveLeftovers() const;

private:
    bool Append(char kind, const QByteArray& path);

    QByteArray path_;
    QByteArray last_;
    std::mutex mutex_;
};

} // namespace vorn
