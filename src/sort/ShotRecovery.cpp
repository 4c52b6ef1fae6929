#include "ShotRecovery.h"

#include "BegunShots.h"
#include "UndoHistory.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"
#include "platform/TrashCan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

bool SameLengthAndTime(const FileStamp& a, const FileStamp& b)
{
    return a.size == b.size && a.modifiedNs == b.modifiedNs;
}

// Whether two regular files hold the same bytes, read without following a link and
// without waiting on anything that is not a file.
bool SameBytes(const QString& a, const QString& b)
{
    auto open = [](const QString& path) {
        return ::open(
            EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    };
    const Descriptor first(open(a));
    const Descriptor second(open(b));
    struct stat one { };
    struct stat other { };
    if (first.fd < 0 || second.fd < 0 || ::fstat(first.fd, &one) != 0
        || ::fstat(second.fd, &other) != 0 || !S_ISREG(one.st_mode) || !S_ISREG(other.st_mode)
        || one.st_size != other.st_size)
        return false;
    if (one.st_dev == other.st_dev && one.st_ino == other.st_ino)
        return true;
    constexpr std::size_t kChunk = 1 << 20;
    QByteArray left(kChunk, Qt::Uninitialized);
    QByteArray right(kChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(first.fd, left.data(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        ssize_t m = 0;
        while (m < n) {
            const ssize_t got = ::read(second.fd, right.data() + m, std::size_t(n - m));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            m += got;
        }
        if (n == 0) {
            char extra = 0;
            return ::read(second.fd, &extra, 1) == 0;
        }
        if (std::memcmp(left.constData(), right.constData(), std::size_t(n)) != 0)
            return false;
    }
}

// Where a file of a move or copy is: still at its source, arrived at its target (by a
// rename, or as a published copy), both (a move across file systems killed between
// publishing its copy and removing its source), or changed meanwhile.
enum class Place { Source, Target, Both, Unknown };

Place PlaceOf(const BegunFile& file, bool move)
{
    const std::optional<FileStamp> there = StampFile(file.source);
    const std::optional<FileStamp> arrived = StampFile(file.target);
    const bool atSource = there && *there == file.stamp;
    bool atTarget = false;
    if (arrived && SameLengthAndTime(*arrived, file.stamp)) {
        if (arrived->identity == file.stamp.identity)
            atTarget = true; // renamed, or linked before the old name went
        else if (!(file.overwrites && arrived->identity == file.inTheWay.identity))
            // A copy: the source's bytes while the source is there to compare with.
            atTarget = atSource ? SameBytes(file.source, file.target) : !there.has_value();
    }
    if (atSource && atTarget)
        return move ? Place::Both : Place::Target;
    if (atTarget)
        return Place::Target;
    if (atSource)
        return Place::Source;
    return Place::Unknown;
}

bool IsThere(const QString& path, const FileIdentity& identity)
{
    const std::optional<FileIdentity> there = IdentifyFile(path);
    return there && *there == identity;
}

// Nothing at all is at `path`, not even a link.
bool NameFree(const QString& path)
{
    struct stat facts { };
    return ::lstat(EncodeFileName(path).constData(), &facts) != 0 && errno == ENOENT;
}

// The trash still holds `item` as it went in.
bool StillTrashed(const TrashedItem& item)
{
    return !item.file.isEmpty() && StampFile(item.file) == item.stamp;
}

bool IsSending(BegunKind kind)
{
    return kind == BegunKind::Move || kind == BegunKind::Copy;
}

bool IsDeleting(BegunKind kind)
{
    return kind == BegunKind::Trash || kind == BegunKind::Remove;
}

// One record's shot, settled file by file.
class Settling {
public:
    Settling(const BegunShot& shot, FileOperations& files)
        : shot_(shot)
        , files_(files)
    {
    }

    // Whether the shot went (and is to be finished) rather than taken back; nothing when
    // its picture is neither here nor there.
    std::optional<bool> Went() const
    {
        const BegunFile& picture = shot_.files.first();
        if (IsSending(shot_.kind)) {
            const Place place = PlaceOf(picture, shot_.kind == BegunKind::Move);
            if (place == Place::Unknown)
                return std::nullopt;
            return place != Place::Source;
        }
        const std::optional<FileStamp> there = StampFile(picture.source);
        if (there && *there != picture.stamp)
            return std::nullopt;
        return !there.has_value();
    }

    // Whether the file can be settled the chosen way without meeting anything the plan
    // does not name: every file is asked before any moves, so that a shot that cannot
    // be settled stays as the kill left it, for the user to see.
    bool CanFinish(const BegunFile& file) const
    {
        if (IsDeleting(shot_.kind)) {
            const std::optional<FileStamp> there = StampFile(file.source);
            return there ? *there == file.stamp : NameFree(file.source);
        }
        switch (PlaceOf(file, shot_.kind == BegunKind::Move)) {
        case Place::Unknown: return false;
        case Place::Source:
            return NameFree(file.target)
                || (file.overwrites && IsThere(file.target, file.inTheWay.identity));
        case Place::Target:
        case Place::Both: break;
        }
        return true;
    }

    bool CanTakeBack(const BegunFile& file) const
    {
        if (IsDeleting(shot_.kind)) {
            if (const std::optional<FileStamp> there = StampFile(file.source); there)
                return *there == file.stamp;
            return shot_.kind == BegunKind::Trash && NameFree(file.source)
                && FindTrashedItem(file.source, file.stamp);
        }
        const Place place = PlaceOf(file, shot_.kind == BegunKind::Move);
        if (place == Place::Unknown
            || (place == Place::Target && shot_.kind == BegunKind::Move && !NameFree(file.source)))
            return false;
        if (!file.overwrites || IsThere(file.target, file.inTheWay.identity))
            return true;
        return FindTrashedItem(file.target, file.inTheWay).has_value();
    }

    bool CanFinishUndo(const BegunFile& file) const
    {
        const bool overwrittenBack
            = !file.overwritten.isEmpty() && IsThere(file.overwritten, file.trashed.stamp.identity);
        if (!file.overwritten.isEmpty() && !overwrittenBack && !StillTrashed(file.trashed))
            return false;
        switch (shot_.kind) {
        case BegunKind::UndoMove: {
            BegunFile back = file;
            back.overwrites = false;
            switch (PlaceOf(back, true)) {
            case Place::Source: return NameFree(file.target);
            case Place::Unknown: return overwrittenBack;
            case Place::Target:
            case Place::Both: break;
            }
            return true;
        }
        case BegunKind::UndoCopy:
        case BegunKind::UndoCopyToTrash: {
            const std::optional<FileStamp> there = StampFile(file.source);
            return there ? *there == file.stamp || overwrittenBack : NameFree(file.source);
        }
        case BegunKind::UndoTrash:
            return IsThere(file.target, file.stamp.identity)
                || (StillTrashed(file.trashed) && NameFree(file.target));
        default: break;
        }
        return false;
    }

    bool Finish(const BegunFile& file, UndoFile* journalled)
    {
        journalled->from = file.source;
        journalled->to = file.target;
        if (IsDeleting(shot_.kind))
            return FinishDelete(file, journalled);
        const bool move = shot_.kind == BegunKind::Move;
        switch (PlaceOf(file, move)) {
        case Place::Unknown: return false;
        case Place::Target: break;
        case Place::Both:
            if (!files_.RemoveFile(file.source))
                return false;
            break;
        case Place::Source: {
            const std::optional<Overwrite> overwrite = file.overwrites
                ? std::optional<Overwrite>(Overwrite { file.inTheWay.identity, file.toTrash })
                : std::nullopt;
            const FileOpResult sent = move
                ? files_.MoveFile(file.source, file.target, overwrite, nullptr)
                : files_.CopyFile(file.source, file.target, overwrite, nullptr);
            if (!sent)
                return false;
            break;
        }
        }
        journalled->written = StampFile(file.target).value_or(FileStamp {});
        if (file.overwrites && file.toTrash) {
            const std::optional<TrashedItem> trashed = FindTrashedItem(file.target, file.inTheWay);
            if (file.purge) {
                // Replaced for good, as the last file of the shot would have done.
                if (trashed)
                    files_.PurgeFromTrash(file.target, *trashed);
            } else {
                journalled->overwritten = file.target;
                journalled->overwrittenTrashed = trashed.value_or(TrashedItem {});
            }
        }
        return true;
    }

    bool TakeBack(const BegunFile& file)
    {
        if (IsDeleting(shot_.kind)) {
            const std::optional<FileStamp> there = StampFile(file.source);
            if (there)
                return *there == file.stamp;
            const std::optional<TrashedItem> trashed = FindTrashedItem(file.source, file.stamp);
            return shot_.kind == BegunKind::Trash && trashed
                && files_.RestoreFromTrash(file.source, *trashed);
        }
        const bool move = shot_.kind == BegunKind::Move;
        switch (PlaceOf(file, move)) {
        case Place::Unknown: return false;
        case Place::Source: break;
        case Place::Target: {
            const FileOpResult back = move
                ? files_.MoveFile(file.target, file.source, std::nullopt, nullptr)
                : files_.RemoveFile(file.target);
            if (!back)
                return false;
            break;
        }
        case Place::Both:
            if (!files_.RemoveFile(file.target))
                return false;
            break;
        }
        // The file in the way comes back too, once its name is free again.
        if (!file.overwrites || IsThere(file.target, file.inTheWay.identity))
            return true;
        const std::optional<TrashedItem> trashed = FindTrashedItem(file.target, file.inTheWay);
        return trashed && files_.RestoreFromTrash(file.target, *trashed);
    }

    // An undo goes on to its end: what it took back stays back.
    bool FinishUndo(const BegunFile& file)
    {
        switch (shot_.kind) {
        case BegunKind::UndoMove: {
            BegunFile back = file;
            back.overwrites = false;
            switch (PlaceOf(back, true)) {
            case Place::Target: break;
            case Place::Both:
                if (!files_.RemoveFile(file.source))
                    return false;
                break;
            case Place::Source:
                if (!files_.MoveFile(file.source, file.target, std::nullopt, nullptr))
                    return false;
                break;
            case Place::Unknown:
                // The file that had been overwritten may be back in its place already.
                if (file.overwritten.isEmpty()
                    || !IsThere(file.overwritten, file.trashed.stamp.identity))
                    return false;
                break;
            }
            break;
        }
        case BegunKind::UndoCopy:
        case BegunKind::UndoCopyToTrash:
            if (const std::optional<FileStamp> there = StampFile(file.source); there) {
                if (*there == file.stamp) {
                    const FileOpResult gone = shot_.kind == BegunKind::UndoCopy
                        ? files_.RemoveFile(file.source)
                        : files_.TrashFile(file.source);
                    if (!gone)
                        return false;
                } else if (file.overwritten.isEmpty()
                    || there->identity != file.trashed.stamp.identity) {
                    return false;
                }
            }
            break;
        case BegunKind::UndoTrash:
            return IsThere(file.target, file.stamp.identity)
                || files_.RestoreFromTrash(file.target, file.trashed);
        default: return false;
        }
        if (file.overwritten.isEmpty() || IsThere(file.overwritten, file.trashed.stamp.identity))
            return true;
        return bool(files_.RestoreFromTrash(file.overwritten, file.trashed));
    }

private:
    bool FinishDelete(const BegunFile& file, UndoFile* journalled)
    {
        journalled->to.clear();
        if (const std::optional<FileStamp> there = StampFile(file.source); there) {
            if (*there != file.stamp)
                return false;
            const FileOpResult gone = shot_.kind == BegunKind::Trash
                ? files_.TrashFile(file.source)
                : files_.RemoveFile(file.source);
            if (!gone)
                return false;
        }
        if (shot_.kind == BegunKind::Trash)
            journalled->trashed = FindTrashedItem(file.source, file.stamp).value_or(TrashedItem {});
        return true;
    }

    const BegunShot& shot_;
    FileOperations& files_;
};

UndoEntry::Kind EntryKind(BegunKind kind)
{
    switch (kind) {
    case BegunKind::Copy: return UndoEntry::Kind::Copy;
    case BegunKind::Trash: return UndoEntry::Kind::Trash;
    default: break;
    }
    return UndoEntry::Kind::Move;
}

// Whether the journal's newest entry is this very operation: the run journalled it and
// was killed before its record went.
bool IsNewest(const UndoHistory& journal, const UndoEntry& entry)
{
    if (journal.IsEmpty() || journal.Newest().kind != entry.kind)
        return false;
    const QList<UndoFile> newest = journal.Newest().Files();
    const QList<UndoFile> files = entry.Files();
    return newest.size() == files.size()
        && std::equal(files.begin(), files.end(), newest.begin(),
            [](const UndoFile& a, const UndoFile& b) { return a.from == b.from && a.to == b.to; });
}

// Where each file of the shot is now, one a line, for the user.
QStringList WhereFilesAre(const BegunShot& shot)
{
    QStringList lines;
    for (const BegunFile& file : shot.files) {
        QStringList places;
        for (const QString& path : { file.source, file.target }) {
            if (!path.isEmpty() && IdentifyFile(path))
                places << ShownFileName(path);
        }
        if (places.isEmpty())
            //: After a shot that could not be settled: a file of it that is neither where
            //: it was nor where it was to go; %1 is its path.
            lines << ShotRecovery::tr("%1（見つかりません）").arg(ShownFileName(file.source));
        else
            lines << places;
    }
    return lines;
}

} // namespace

ShotRecovery::ShotRecovery(BegunShots& records, FileOperations& files, UndoHistory& journal)
    : records_(records)
    , files_(files)
    , journal_(journal)
{
}

QString ShotRecovery::Run()
{
    QList<BegunShots::Record> left = records_.Left();
    // Oldest first, as they began; an undo's question to the journal is about its newest.
    std::stable_sort(left.begin(), left.end(), [](const auto& a, const auto& b) {
        return a.shot && b.shot && a.shot->when < b.shot->when;
    });
    QStringList unsettled;
    for (const BegunShots::Record& record : left) {
        if (!record.complete) {
            // Cut short while it was written: not one file of its shot had gone.
            records_.End(record.path);
            continue;
        }
        if (!record.shot) {
            if (!record.told) {
                unsettled << ShownFileName(record.path);
                records_.MarkTold(record.path);
            }
            continue;
        }
        const BegunShot& shot = *record.shot;
        Settling settling(shot, files_);
        bool settled = true;
        if (shot.IsUndo()) {
            // An undo whose operation is no longer the journal's newest was journalled:
            // how far it got is there already.
            const bool journalled = journal_.IsEmpty() || journal_.Newest().id != shot.undoing;
            if (journalled && shot.told)
                continue;
            if (!journalled) {
                settled = std::all_of(shot.files.begin(), shot.files.end(),
                    [&](const BegunFile& file) { return settling.CanFinishUndo(file); });
                for (const BegunFile& file : shot.files)
                    settled = settled && settling.FinishUndo(file);
                if (settled)
                    journal_.DropNewest();
            }
        } else if (const std::optional<bool> went = settling.Went(); !went) {
            settled = false;
        } else if (*went) {
            settled = std::all_of(shot.files.begin(), shot.files.end(),
                [&](const BegunFile& file) { return settling.CanFinish(file); });
            QList<UndoFile> journalled;
            for (const BegunFile& file : shot.files) {
                UndoFile done;
                settled = settled && settling.Finish(file, &done);
                journalled << done;
            }
            if (settled && shot.kind != BegunKind::Remove) {
                UndoEntry entry;
                entry.kind = EntryKind(shot.kind);
                entry.when = shot.when;
                entry.SetFile(journalled.takeFirst());
                entry.companions = journalled;
                if (!IsNewest(journal_, entry))
                    journal_.Record(entry);
            }
        } else {
            settled = std::all_of(shot.files.begin(), shot.files.end(),
                [&](const BegunFile& file) { return settling.CanTakeBack(file); });
            for (const BegunFile& file : shot.files)
                settled = settled && settling.TakeBack(file);
        }
        if (settled) {
            records_.End(record.path);
        } else if (!shot.told) {
            unsettled << WhereFilesAre(shot) << QString();
            records_.MarkTold(record.path);
        }
    }
    while (!unsettled.isEmpty() && unsettled.last().isEmpty())
        unsettled.removeLast();
    if (unsettled.isEmpty())
        return {};
    //: At start-up, after the program had ended (been killed, lost power) while it sent
    //: the files of a shot, or took one back, and could not make them whole again
    //: safely: %1 lists where each file of the shot is now, one a line.
    return tr("前回終了したときに途中だった撮影のファイルを、安全に揃えることができません"
              "でした。それぞれのファイルは今ここにあります：\n\n%1")
        .arg(unsettled.join(u'\n'));
}

} // namespace vorn
