#include "UndoHistory.h"

#include "RecordFields.h"
#include "core/PageTable.h"
#include "platform/AtomicFile.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

// A journal line is fields separated by tabs, each percent-encoded so that no tab or
// line end within a path can split it: "op", then the entry's fields; or "undone"
// and the id of an entry taken back.
const QByteArray kOp = "op";
const QByteArray kUndone = "undone";

using record_fields::Field;
using record_fields::Number;
using record_fields::StampFields;
using record_fields::Text;

QList<QByteArray> TrashedFields(const TrashedItem& item)
{
    return QList<QByteArray> { Field(item.file) } + StampFields(item.stamp);
}

// The other files of a shot follow the picture's fields on the same line, so that the
// operation is journalled, and read back, whole or not at all.
constexpr int kCompanionFields = 17;
constexpr int kMostCompanions = 64;

QList<QByteArray> CompanionFields(const UndoFile& file)
{
    return QList<QByteArray> { Field(file.from), Field(file.to) } + StampFields(file.written)
        + QList<QByteArray> { Field(file.overwritten) } + TrashedFields(file.trashed)
        + TrashedFields(file.overwrittenTrashed);
}

QByteArray EntryLine(const UndoEntry& e)
{
    QList<QByteArray> fields = QList<QByteArray> { kOp, Number(e.id), Number(int(e.kind)),
        Field(e.from), Field(e.to), Number(e.when.toMSecsSinceEpoch()) }
        + StampFields(e.written)
        + QList<QByteArray> { Field(e.overwritten), Number(e.page), Number(e.slot),
              Number(e.number) }
        + TrashedFields(e.trashed) + TrashedFields(e.overwrittenTrashed);
    for (const UndoFile& companion : e.companions)
        fields += CompanionFields(companion);
    return fields.join('\t') + '\n';
}

// A path the journal may name: absolute, with no "." or ".." part that could lead it
// somewhere else than it reads.
bool IsPlainAbsolutePath(const QString& path)
{
    if (!path.startsWith(u'/'))
        return false;
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (part == u"." || part == u"..")
            return false;
    }
    return !path.contains(QChar(0));
}

std::optional<UndoEntry> ParseEntry(const QList<QByteArray>& f)
{
    // Lines written before the program knew what it put in the trash have 14 fields;
    // their deletes cannot be taken back.
    constexpr int kOlderFields = 14;
    constexpr int kFields = 24;
    const qsizetype companionFields = f.size() - kFields;
    const bool withCompanions = companionFields > 0 && companionFields % kCompanionFields == 0
        && companionFields / kCompanionFields <= kMostCompanions;
    if ((f.size() != kFields && f.size() != kOlderFields && !withCompanions) || f[0] != kOp)
        return std::nullopt;
    record_fields::FieldReader reader;
    auto number = [&](const QByteArray& field) { return reader.Number(field); };
    auto stamp = [&](int at) { return reader.Stamp(f, at); };
    UndoEntry e;
    e.id = number(f[1]);
    const qint64 kind = number(f[2]);
    e.from = Text(f[3]);
    e.to = Text(f[4]);
    e.when = QDateTime::fromMSecsSinceEpoch(number(f[5]));
    e.written = stamp(6);
    e.overwritten = Text(f[10]);
    if (f.size() >= kFields) {
        e.trashed = { Text(f[14]), stamp(15) };
        e.overwrittenTrashed = { Text(f[19]), stamp(20) };
    }
    for (qsizetype at = kFields; at + kCompanionFields <= f.size(); at += kCompanionFields) {
        UndoFile file;
        file.from = Text(f[at]);
        file.to = Text(f[at + 1]);
        file.written = stamp(int(at) + 2);
        file.overwritten = Text(f[at + 6]);
        file.trashed = { Text(f[at + 7]), stamp(int(at) + 8) };
        file.overwrittenTrashed = { Text(f[at + 12]), stamp(int(at) + 13) };
        e.companions << file;
    }
    const qint64 page = number(f[11]);
    const qint64 slot = number(f[12]);
    const qint64 taken = number(f[13]);
    // Ids count operations from 1, and the ones after the newest need room.
    constexpr qint64 kMaxId = qint64(1) << 62;
    if (!reader.Ok() || e.id < 1 || e.id >= kMaxId || kind < 0 || kind > int(UndoEntry::Kind::Trash)
        || e.from.isEmpty() || !e.when.isValid())
        return std::nullopt;
    e.kind = UndoEntry::Kind(kind);
    // Every path is a plain absolute one, and the kind has the paths it needs: a move
    // or a copy a destination, a delete none.
    // Every file of a shot lies in the picture's folder, and goes to its target's.
    const bool hasTarget = e.kind != UndoEntry::Kind::Trash;
    for (const UndoFile& file : e.Files()) {
        if (!IsPlainAbsolutePath(file.from) || hasTarget != !file.to.isEmpty()
            || (hasTarget && !IsPlainAbsolutePath(file.to)))
            return std::nullopt;
        if (QFileInfo(file.from).path() != QFileInfo(e.from).path()
            || (hasTarget && QFileInfo(file.to).path() != QFileInfo(e.to).path()))
            return std::nullopt;
        // The program only ever overwrites a file at the target's own name.
        if (!file.overwritten.isEmpty() && file.overwritten != file.to)
            return std::nullopt;
        for (const QString* path :
            { &file.overwritten, &file.trashed.file, &file.overwrittenTrashed.file }) {
            if (!path->isEmpty() && !IsPlainAbsolutePath(*path))
                return std::nullopt;
        }
    }
    // A numbered transfer names a slot that exists, and a number it can give back.
    if (page != -1) {
        if (page < 0 || page >= PageEntries || slot < 0 || slot >= SlotsPerPage || taken < 0
            || taken >= INT_MAX)
            return std::nullopt;
        e.page = int(page);
        e.slot = int(slot);
        e.number = int(taken);
    }
    return e;
}

} // namespace

UndoFile UndoEntry::File() const
{
    return UndoFile { from, to, written, overwritten, trashed, overwrittenTrashed };
}

void UndoEntry::SetFile(const UndoFile& file)
{
    from = file.from;
    to = file.to;
    written = file.written;
    overwritten = file.overwritten;
    trashed = file.trashed;
    overwrittenTrashed = file.overwrittenTrashed;
}

QString UndoEntry::Describe() const
{
    const QString name = ShownFileName(QFileInfo(kind == Kind::Trash ? from : to).fileName());
    switch (kind) {
    // Shown in the Edit menu's undo item, "元に戻す: %1".
    //: What the undo item takes back: the move of picture %1 into a slot's folder.
    case Kind::Move: return tr("%1 の移動").arg(name);
    //: What the undo item takes back: the copy of picture %1 into a slot's folder.
    case Kind::Copy: return tr("%1 のコピー").arg(name);
    //: What the undo item takes back: the deletion of picture %1 to the trash.
    case Kind::Trash: return tr("%1 の削除").arg(name);
    }
    return name;
}

JournalCalls JournalCalls::System()
{
    return { [](int fd) { return ::fdatasync(fd); } };
}

UndoJournal::UndoJournal(QString path, JournalCalls calls)
    : path_(std::move(path))
    , calls_(std::move(calls))
{
}

void UndoJournal::Add(const UndoEntry& entry) const
{
    Append(EntryLine(entry));
}

void UndoJournal::Undone(qint64 id) const
{
    Append(kUndone + '\t' + Number(id) + '\n');
}

void UndoJournal::Rewrite(const QList<UndoEntry>& entries) const
{
    QByteArray all;
    for (const UndoEntry& entry : entries)
        all += EntryLine(entry);
    const std::lock_guard<std::mutex> lock(mutex_);
    WriteFileAtomically(path_, all);
}

void UndoJournal::Append(const QByteArray& line) const
{
    if (path_.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Flushed before the operation's result is shown, so that a crash right after it
    // still leaves the way back. A journal that cannot be written only costs the undo
    // after a restart; the operation itself is done.
    const int fd
        = ::open(EncodeFileName(path_).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // A last line cut short (by a crash or a full disk) is ended first, so that it
    // spoils only itself: glued to it, this line would be lost too, and an undone
    // operation would be offered again after the next start.
    struct stat facts { };
    char last = '\n';
    if (::fstat(fd, &facts) == 0 && facts.st_size > 0
        && ::pread(fd, &last, 1, facts.st_size - 1) != 1)
        last = '\n';
    const QByteArray text = last == '\n' ? line : '\n' + line;
    if (WriteAll(fd, text.constData(), std::size_t(text.size())))
        calls_.flush(fd);
    ::close(fd);
}

UndoHistory::UndoHistory(const QString& journalPath, JournalCalls calls)
    : journal_(journalPath, std::move(calls))
{
}

void UndoHistory::Load()
{
    QFile journal(journal_.Path());
    if (!journal.open(QIODevice::ReadOnly))
        return;
    int lines = 0;
    for (const QByteArray& line : journal.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields[0] == kUndone) {
            const qint64 id = fields[1].toLongLong();
            entries_.removeIf([id](const UndoEntry& e) { return e.id == id; });
        } else if (const std::optional<UndoEntry> entry = ParseEntry(fields)) {
            // Kept as they were kept while the program ran, so that the history read
            // back is the one that was left, however long the journal has grown.
            Keep(*entry);
            nextId_ = std::max(nextId_, entry->id + 1);
        }
    }
    // A journal grown well past what it keeps is written anew with what it keeps.
    if (lines > 2 * kKept)
        journal_.Rewrite(entries_);
}

void UndoHistory::Keep(const UndoEntry& entry)
{
    entries_.append(entry);
    if (entries_.size() > kKept)
        entries_.removeFirst();
}

void UndoHistory::ForgetNewest()
{
    if (!entries_.isEmpty())
        entries_.removeLast();
}

void UndoHistory::Record(UndoEntry entry)
{
    entry.id = TakeId();
    journal_.Add(entry);
    Keep(entry);
}

void UndoHistory::DropNewest()
{
    if (entries_.isEmpty())
        return;
    journal_.Undone(entries_.last().id);
    ForgetNewest();
}

} // namespace vorn
