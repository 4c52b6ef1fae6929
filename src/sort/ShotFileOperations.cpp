#include "ShotFileOperations.h"

#include "BegunShots.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorn {

namespace {

FileOpResult SendOne(
    FileOperations& files, ShotAction action, const ShotFile& file, CopyProgress* progress)
{
    switch (action) {
    case ShotAction::Move:
        return files.MoveFile(file.source, file.target, file.overwrite, progress);
    case ShotAction::Copy:
        return files.CopyFile(file.source, file.target, file.overwrite, progress);
    case ShotAction::Trash: return files.TrashFile(file.source);
    case ShotAction::Remove: return files.RemoveFile(file.source);
    }
    return FileOpResult { FileOpError::Other, {} };
}

// Undoes one file that went. No progress: a copy called off must still come back.
bool TakeBack(
    FileOperations& files, ShotAction action, const ShotFile& file, const FileOpResult& done)
{
    switch (action) {
    case ShotAction::Move:
        if (!files.MoveFile(file.target, file.source, std::nullopt, nullptr))
            return false;
        break;
    case ShotAction::Copy:
        if (!files.RemoveFile(file.target))
            return false;
        break;
    case ShotAction::Trash:
        return done.trashed && files.RestoreFromTrash(file.source, *done.trashed);
    case ShotAction::Remove: return false;
    }
    // The file the user chose to overwrite comes back too, when it went to the trash.
    if (file.overwrite) {
        if (!file.overwrite->toTrash || !done.trashed)
            return false;
        return bool(files.RestoreFromTrash(file.target, *done.trashed));
    }
    return true;
}

BegunKind KindOf(ShotAction action)
{
    switch (action) {
    case ShotAction::Move: return BegunKind::Move;
    case ShotAction::Copy: return BegunKind::Copy;
    case ShotAction::Trash: return BegunKind::Trash;
    case ShotAction::Remove: break;
    }
    return BegunKind::Remove;
}

// The plan as it will go: every source's stamp, and every file in the way with where
// it goes, so that the next start can tell which of the files went.
BegunShot PlanOf(ShotAction action, const QList<ShotFile>& shot, const std::vector<bool>& purge,
    const std::vector<FileStamp>& stamps)
{
    BegunShot plan;
    plan.kind = KindOf(action);
    plan.when = QDateTime::currentDateTime();
    for (qsizetype i = 0; i < shot.size(); ++i) {
        BegunFile file;
        file.source = shot[i].source;
        if (action == ShotAction::Move || action == ShotAction::Copy)
            file.target = shot[i].target;
        file.stamp = stamps[std::size_t(i)];
        // A file in the way that has gone meanwhile is in nobody's way.
        const std::optional<Overwrite>& overwrite = shot[i].overwrite;
        if (const std::optional<FileStamp> there
            = overwrite ? StampFile(shot[i].target) : std::nullopt;
            there && there->identity == overwrite->inTheWay) {
            file.overwrites = true;
            file.inTheWay = *there;
            file.toTrash = overwrite->toTrash;
            file.purge = purge[std::size_t(i)];
        }
        plan.files << file;
    }
    return plan;
}

} // namespace

bool ShotOutcome::AnyWent() const
{
    return std::any_of(
        results.begin(), results.end(), [](const FileOpResult& result) { return result.ok(); });
}

ShotOutcome SendShot(FileOperations& files, ShotAction action, const QList<ShotFile>& asked,
    CopyProgress* progress, const ShotKeeping& keeping)
{
    ShotOutcome outcome;
    QList<ShotFile> shot = asked;
    outcome.results.resize(shot.size(), FileOpResult { FileOpError::Other, {} });
    std::vector<qsizetype> order(std::size_t(shot.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return !shot[a].overwrite && shot[b].overwrite; });

    // Every file is there before any goes: a delete for good cannot be taken back, and
    // the record names each file by its stamp.
    std::vector<FileStamp> stamps;
    for (qsizetype i = 0; i < shot.size(); ++i) {
        const std::optional<FileStamp> stamp = StampFile(shot[i].source);
        if (!stamp) {
            outcome.failed = int(i);
            outcome.failure = FileOpResult { FileOpError::SourceMissing, {} };
            return outcome;
        }
        stamps.push_back(*stamp);
    }

    // A file in the way that may not be replaced stops the shot before any file goes:
    // found only after another member had overwritten its own for good, it would cost
    // the user that file.
    if (action == ShotAction::Move || action == ShotAction::Copy) {
        for (qsizetype i = 0; i < shot.size(); ++i) {
            if (!shot[i].overwrite)
                continue;
            if (FileOpResult refused = CheckOverwrite(shot[i].target, *shot[i].overwrite);
                !refused) {
                outcome.failed = int(i);
                outcome.failure = refused;
                return outcome;
            }
        }
    }

    // Replacing a file for good cannot be taken back, so only the file that goes last
    // does it; any other file in the way goes to the trash and, once every file of the
    // shot has gone, from there for good, so that it can still come back meanwhile.
    std::vector<bool> purge(std::size_t(shot.size()), false);
    if (action == ShotAction::Move || action == ShotAction::Copy) {
        for (const qsizetype i : order) {
            std::optional<Overwrite>& overwrite = shot[i].overwrite;
            if (overwrite && !overwrite->toTrash && i != order.back()) {
                overwrite->toTrash = true;
                purge[std::size_t(i)] = true;
            }
        }
    }

    BegunShots* const records = keeping.records;
    const QString record
        = records != nullptr ? records->Begin(PlanOf(action, shot, purge, stamps)) : QString();
    // The journal takes over from the record, or nothing went and the record only goes.
    auto settle = [&] {
        if (records != nullptr)
            records->Reached(BegunShots::kSent);
        if (outcome.AnyWent() && !keeping.journal) {
            outcome.record = record;
            return;
        }
        if (outcome.AnyWent())
            keeping.journal(outcome);
        if (records != nullptr)
            records->End(record);
    };

    std::vector<qsizetype> gone;
    for (const qsizetype i : order) {
        if (records != nullptr)
            records->Reached(int(gone.size()));
        FileOpResult result = SendOne(files, action, shot[i], progress);
        if (!result) {
            outcome.failed = int(i);
            outcome.failure = result;
            break;
        }
        outcome.results[i] = result;
        gone.push_back(i);
    }
    if (outcome.ok()) {
        for (qsizetype i = 0; i < shot.size(); ++i) {
            if (!purge[std::size_t(i)])
                continue;
            if (records != nullptr)
                records->Reached(BegunShots::kPurging + int(i));
            // One that cannot be found there again stays in the trash, where the user
            // can still empty it.
            if (const std::optional<TrashedItem>& trashed = outcome.results[i].trashed;
                trashed && files.PurgeFromTrash(shot[i].target, *trashed)) {
                outcome.results[i].trashed.reset();
            }
        }
        settle();
        return outcome;
    }
    for (auto i = gone.rbegin(); i != gone.rend(); ++i) {
        if (TakeBack(files, action, shot[*i], outcome.results[*i]))
            outcome.results[*i] = FileOpResult { FileOpError::Other, {} };
        else
            outcome.stranded << (action == ShotAction::Move || action == ShotAction::Copy
                    ? shot[*i].target
                    : shot[*i].source);
    }
    settle();
    return outcome;
}

} // namespace vorn
