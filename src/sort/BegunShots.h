#pragma once

#include "platform/FileOperations.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vorn {

// What a begun shot is doing: sending its files, or taking an operation on them back.
enum class BegunKind {
    Move,
    Copy,
    Trash,
    Remove,
    UndoMove, // each file goes from its target back to its source
    UndoCopy, // each copy is removed
    UndoCopyToTrash, // each copy goes to the trash
    UndoTrash, // each trashed file comes back
};
constexpr int kLastBegunKind = int(BegunKind::UndoTrash);

// One file of a begun shot, as planned before the first file went.
struct BegunFile {
    QString source; // where the file is (for the undo of a delete: its place in the trash)
    QString target; // where it goes; empty for a delete
    FileStamp stamp; // the file at `source` as the plan found it
    // A file in the way at `target` that goes: to the trash, and for a shot that replaces
    // for good, from there once every file has gone (`purge`).
    bool overwrites = false;
    FileStamp inTheWay;
    bool toTrash = true;
    bool purge = false;
    // An undo: the file the operation had overwritten at `source`, and where the trash
    // holds it; for the undo of a delete, `trashed` is the file itself.
    QString overwritten;
    TrashedItem trashed;
    bool operator==(const BegunFile&) const = default;
};

// The plan of one shot, or of one shot's undo: every file, the picture's first, in the
// order the shot lists them.
struct BegunShot {
    BegunKind kind = BegunKind::Move;
    QDateTime when;
    qint64 undoing = 0; // an undo: the journal's id for the operation it takes back
    QList<BegunFile> files;
    bool told = false; // the user has been told that it could not be settled
    bool operator==(const BegunShot&) const = default;

    bool IsUndo() const { return kind >= BegunKind::UndoMove; }
};

// The records of the shots under way, in the config folder beside the journal: one
// hidden file each, `.vorn-shot-XXXXXX`, that no other program's settings reader looks
// at. A record is on the disk (flushed) before the first file of its shot goes and
// goes again once the shot is done and journalled, so that a kill at any moment leaves
// the next start the plan of what was under way (ShotRecovery).
class BegunShots {
public:
    explicit BegunShots(const QString& folder);

    // Writes the record of `shot`, flushed with its folder; its path, or empty when the
    // folder cannot be written (the shot then goes on unrecorded, as the journal does).
    QString Begin(const BegunShot& shot);
    // The shot of `record` is done and journalled, or nothing of it went.
    void End(const QString& record);

    // What a begun shot reached: before each file goes (0, 1, ...), before each file in
    // the way leaves the trash for good (`kPurging` + i), once every file has gone and
    // before the journal hears of it (`kSent`), and before the record goes (`kEnding`).
    // A test stops the program there; nothing else listens.
    static constexpr int kPurging = 1000;
    static constexpr int kSent = 1500;
    static constexpr int kEnding = 2000;
    void Reached(int step) const;
    void SetStepHook(std::function<void(int)> hook) { hook_ = std::move(hook); }

    // The records a killed run left. Each is read as hostile input: one that does not
    // read as a whole, well-formed plan comes back without a shot.
    struct Record {
        QString path;
        std::optional<BegunShot> shot;
        // A record without its last line was cut short while it was written, before any
        // file of its shot went.
        bool complete = false;
        bool told = false;
    };
    QList<Record> Left() const;
    // The user has been told of the record's files, and is not told again.
    void MarkTold(const QString& record) const;

    // The record's text, and the plan it holds; for the tests and the fuzzer too.
    static QByteArray Write(const BegunShot& shot);
    static std::optional<BegunShot> Read(const QByteArray& text);
    // Whether the plan is one this program makes, and the next start would act on.
    static bool IsPlausible(const BegunShot& shot);

    static constexpr int kMostFiles = 64;
    static constexpr qint64 kMostBytes = qint64(256) * 1024;

private:
    QString folder_;
    std::function<void(int)> hook_;
};

} // namespace vorn
