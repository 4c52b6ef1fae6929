#pragma once

#include "core/FileWork.h"
#include "sort/UndoHistory.h"

#include <QCoreApplication>
#include <QString>

namespace vorn {

class BegunShots;
class Browser;
class FileOperations;
class MainWindowView;
struct ProgramContext;
class UndoHistory;
class UndoJournal;

// Takes back the newest operation of the undo history (Ctrl+Z): a move goes back to
// its folder under its old name, a copy is removed while it is still the file the
// program wrote, a trashed picture comes back from the trash, a file that was
// overwritten comes back too, and a remembering slot gets its number back. Nothing is
// ever replaced: when the way back is blocked, the user is told which file and why,
// nothing moves, and the entry stays unless the user lets it go.
class UndoCommand {
    Q_DECLARE_TR_FUNCTIONS(vorn::UndoCommand)

public:
    // Every way back runs through `work` (here and now when it is null), and so does the
    // journal's line about it.
    UndoCommand(ProgramContext& context, UndoHistory& undo, Browser& browser, FileOperations& files,
        MainWindowView& window, FileWork* work = nullptr);

    // True when the newest operation was taken back.
    bool UndoNewest();

    // What the menu shows: "元に戻す: a.jpg の移動(&U)", or "元に戻す(&U)" with nothing
    // to undo.
    QString MenuText() const;
    bool CanUndo() const;

    // The undo of each shot is recorded in `records` (which outlives this) while it is
    // under way, until the journal says how it ended.
    void KeepBegunShots(BegunShots* records) { records_ = records; }

private:
    // What an undo changes in the history: the entry taken back goes, and what is left
    // of it is kept anew. Journalled on the file worker right after the files came
    // back, and applied to the history here once they have.
    struct Change {
        bool undone = false;
        QList<UndoEntry> left;
    };
    static void Journal(const UndoJournal& journal, qint64 id, const Change& change);
    void Apply(const Change& change);

    // Takes back `entry`, the newest, which then leaves the history.
    bool Undo(const UndoEntry& entry);
    // The same for an operation on a whole shot: every file is checked before any
    // moves; should one then fail, the files not yet back stay on offer.
    bool UndoShot(const UndoEntry& entry);
    // Takes one file of an operation back: moved back, the copy removed (or trashed
    // where no slot names its folder), or restored from the trash. On the file worker.
    FileOpResult BringBack(
        UndoEntry::Kind kind, const UndoFile& file, bool copiedToSlot, CopyProgress& progress);
    bool Refuse(const QString& path, const QString& reason);
    // The user lets the newest entry go; the journal says so from the worker.
    void LetGoNewest();
    // A picture that came back to the folder on show joins the list, with the other
    // files of its shot that came back with it.
    void ComeBack(const QString& path, const QStringList& companions = {});
    void GoAway(const QString& path);
    // Whether a slot of any page has `folder` as its folder.
    bool IsSlotFolder(const QString& folder) const;
    void EndRecord();

    ProgramContext& context_;
    UndoHistory& undo_;
    Browser& browser_;
    FileOperations& files_;
    FileWorkHere here_;
    FileWork& work_;
    MainWindowView& window_;
    BegunShots* records_ = nullptr;
    QString record_; // of the shot whose undo is under way
};

} // namespace vorn
