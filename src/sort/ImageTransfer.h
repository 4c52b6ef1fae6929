#pragma once

#include "platform/FileOperations.h"
#include "sort/UndoHistory.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace vorn {

class Browser;
class DuplicateNameDialog;
class ImageFileOperations;
class MainWindowView;
struct ProgramContext;
class UndoHistory;

// Sends the picture on screen into a slot of the current page: moves it (the next
// picture comes up) or copies it (it stays, marked as copied to that slot), naming it
// by the slot's own numbering or by the same-name option.
class ImageTransfer {
    Q_DECLARE_TR_FUNCTIONS(vorn::ImageTransfer)

public:
    ImageTransfer(ProgramContext& context, UndoHistory& undo, Browser& browser,
        ImageFileOperations& files, DuplicateNameDialog& dialog, MainWindowView& window);

    // `slot` is 0 to 9. Every outcome shows: a message, the dialog, or the new list
    // and status line. The picture itself is never deleted as "the file in the way":
    // a transfer into its own folder goes ahead only under another name.
    void TransferCurrentImage(int slot);

private:
    // Where the picture goes, and the file there that the user chose to overwrite;
    // the same for each other file of its shot, which takes the picture's new name
    // with its own ending.
    struct Target {
        QString path;
        std::optional<FileIdentity> inTheWay;
        int rememberedNumber = -1; // the number a remembering slot handed out
        QList<QString> companionPaths;
        QList<std::optional<FileIdentity>> companionsInTheWay;
    };

    // The files of the shot on show, the picture first.
    struct Shot {
        QString folder; // ends in '/'
        QString name;
        QStringList companions;
        QStringList Suffixes() const;
    };

    // The history's entry for the files of the shot that went, or nothing when none
    // did. Built on the file worker: it reads only what it is given.
    static std::optional<UndoEntry> Entry(UndoEntry::Kind kind, const Shot& shot,
        const Target& target, int page, int slot, const QDateTime& when, bool overwrittenToTrash,
        const QList<FileOpResult>& done);
    // Keeps what the worker journalled in the history, and says what was done.
    void Keep(const std::optional<UndoEntry>& journalled, const Shot& shot, int page, int slot);

    // The target, or nothing when the transfer ends here.
    std::optional<Target> NumberedTarget(
        int page, int slot, const QString& folder, const Shot& shot);
    std::optional<Target> SameNameTarget(const QString& folder, const Shot& shot);
    // Fills in the companions' targets from the picture's, which ends in its own suffix;
    // `overwrite`: the user chose to overwrite whatever is in the way of that name.
    void AddCompanionTargets(Target& target, const Shot& shot, bool overwrite) const;

    ProgramContext& context_;
    UndoHistory& undo_;
    Browser& browser_;
    ImageFileOperations& files_;
    DuplicateNameDialog& dialog_;
    MainWindowView& window_;
};

} // namespace vorn
