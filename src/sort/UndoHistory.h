#pragma once

#include "platform/FileOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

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

// The operations that can be taken back, newest last. They live as long as the
// program and are also kept in a journal in the config folder (one line an operation,
// flushed before the operation's result is shown), so a crash or a restart loses none
// of them. The journal keeps the last 1,000; a damaged line is skipped.
class UndoHistory {
public:
    explicit UndoHistory(const QString& journalPath);

    // Reads the journal; what it holds is offered again.
    void Load();

    // Keeps `entry` and writes it to the journal.
    void Record(UndoEntry entry);

    bool IsEmpty() const { return entries_.isEmpty(); }
    const UndoEntry& Newest() const { return entries_.last(); }
    UndoEntry& Newest() { return entries_.last(); }

    // The newest entry was undone, or the user let it go.
    void DropNewest();

    // What is left of the newest entry after half of it was taken back.
    void ReplaceNewest(const UndoEntry& rest);

    static constexpr int kKept = 1000;

private:
    void Append(const QByteArray& line) const;
    void Rewrite() const;

    QString journalPath_;
    QList<UndoEntry> entries_;
    qint64 nextId_ = 1;
};

} // namespace vorn
