#pragma once

#include "platform/FileOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>

namespace vorn {

// One file of an operation: the picture, or another file of its shot that went with it.
struct UndoFile {
    QString from; // where the file was
    QString to; // where it is now; empty for a delete
    FileStamp written; // the file as the program left it there
    QString overwritten; // a file in the way that went to the trash, or empty
    TrashedItem trashed; // what the trash holds of a deleted file
    TrashedItem overwrittenTrashed; // and of the file that was in the way
    bool operator==(const UndoFile&) const = default;
};

// One operation the user can take back.
struct UndoEntry {
    enum class Kind { Move, Copy, Trash };
    Kind kind = Kind::Move;
    QString from; // where the picture was (moved or trashed), or the copy's source
    QString to; // where the moved picture or the copy is now; empty for a delete
    QDateTime when; // when it was done: the trash records the same moment
    FileStamp written; // the copy as the program wrote it
    QString overwritten; // a file in the way that went to the trash, or empty
    // What the trash holds of the deleted picture (a Trash entry) and of the file that
    // was in the way; empty when it could not be found there, which no undo restores.
    TrashedItem trashed;
    TrashedItem overwrittenTrashed;
    // A numbered transfer on a slot that remembers its next number: the slot and the
    // number it took; page -1 for none.
    int page = -1;
    int slot = -1;
    int number = 0;
    qint64 id = 0;
    // The other files of the picture's shot, which went with it and come back with it.
    QList<UndoFile> companions;

    // The picture's own file, and every file of the operation, the picture's first.
    UndoFile File() const;
    void SetFile(const UndoFile& file);
    QList<UndoFile> Files() const { return QList<UndoFile> { File() } + companions; }

    // The picture's name and what was done to it: "a.jpg の移動".
    QString Describe() const;

    // Last, as it ends in a private section.
    Q_DECLARE_TR_FUNCTIONS(vorn::UndoEntry)
};

// The call that makes a journal line durable, so that tests can slow it down, make it
// fail or see which thread makes it.
struct JournalCalls {
    std::function<int(int fd)> flush; // as fdatasync

    static JournalCalls System();
};

// Writes the undo journal's lines, each flushed to the disk before the call returns.
// The file worker writes an operation's line as part of the operation, right after its
// files went, so that no flush of a slow disk holds up the window; any thread may
// call it, and lines written from two threads never mix.
class UndoJournal {
public:
    UndoJournal(QString path, JournalCalls calls);

    const QString& Path() const { return path_; }

    // The operation `entry` (with its id) was done.
    void Add(const UndoEntry& entry) const;
    // The operation `id` was taken back, or the user let it go.
    void Undone(qint64 id) const;
    // The journal anew, holding just `entries`.
    void Rewrite(const QList<UndoEntry>& entries) const;

private:
    void Append(const QByteArray& line) const;

    const QString path_;
    const JournalCalls calls_;
    mutable std::mutex mutex_; // one line at a time
};

// The operations that can be taken back, newest last. They live as long as the
// program and are also kept in a journal in the config folder (one line an operation,
// flushed before the operation's result is shown), so a crash or a restart loses none
// of them. The journal keeps the last 1,000; a damaged line is skipped.
//
// The history itself belongs to the window's thread; only Journal() is for others.
// An operation takes its id here, has the file worker journal it with the files, and
// is kept here once it has returned.
class UndoHistory {
public:
    explicit UndoHistory(const QString& journalPath, JournalCalls calls = JournalCalls::System());

    // Reads the journal; what it holds is offered again.
    void Load();

    // The journal, for the file worker.
    const UndoJournal& Journal() const { return journal_; }

    // The id of an operation about to be journalled; one that is then not done
    // leaves its id unused.
    qint64 TakeId() { return nextId_++; }
    // Keeps `entry`, which the journal holds already.
    void Keep(const UndoEntry& entry);
    // The newest entry goes; the journal says so already.
    void ForgetNewest();

    // Journals and keeps `entry` here and now, for start-up and tools that have no
    // file worker.
    void Record(UndoEntry entry);
    // The newest entry was undone, or the user let it go, journalled here and now.
    void DropNewest();

    bool IsEmpty() const { return entries_.isEmpty(); }
    const UndoEntry& Newest() const { return entries_.last(); }
    UndoEntry& Newest() { return entries_.last(); }

    static constexpr int kKept = 1000;

private:
    UndoJournal journal_;
    QList<UndoEntry> entries_;
    qint64 nextId_ = 1;
};

} // namespace vorn
