#include "BegunShots.h"

#include "RecordFields.h"
#include "platform/FileNames.h"
#include "platform/PosixFiles.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {

// A record is lines of tab-separated fields, each percent-encoded as the journal's are,
// so that no tab or line end in a path can split one: a header, the shot, its files,
// and "end", which a record cut short by a kill while it was written never has (and
// then no file of it had gone).
const QByteArray kHeader = "vorn-shot\t1";
const QByteArray kShotTag = "shot";
const QByteArray kFileTag = "file";
const QByteArray kEnd = "end";
const QByteArray kTold = "told";
constexpr int kFileFields = 20;

const QRegularExpression& RecordName()
{
    static const QRegularExpression name(QStringLiteral("^\\.vorn-shot-[A-Za-z0-9]{6}$"));
    return name;
}

using record_fields::Field;
using record_fields::Number;
using record_fields::StampFields;
using record_fields::Text;

// Absolute, with no "." or ".." part that could lead it elsewhere than it reads.
bool IsPlainAbsolutePath(const QString& path)
{
    if (!path.startsWith(u'/') || path.size() < 2 || path.endsWith(u'/') || path.contains(QChar(0)))
        return false;
    for (const QStringView part : QStringView(path).mid(1).split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).path();
}

} // namespace

// Every path plain and absolute, the shot's files in one folder and going to one
// folder, and each file in the way at its file's target (or, for an undo, at the file's
// own place).
bool BegunShots::IsPlausible(const BegunShot& shot)
{
    if (shot.files.isEmpty() || shot.files.size() > BegunShots::kMostFiles || !shot.when.isValid())
        return false;
    const bool deletes = shot.kind == BegunKind::Trash || shot.kind == BegunKind::Remove
        || shot.kind == BegunKind::UndoCopy || shot.kind == BegunKind::UndoCopyToTrash;
    if (shot.IsUndo() != (shot.undoing > 0))
        return false;
    const BegunFile& picture = shot.files.first();
    for (const BegunFile& file : shot.files) {
        if (!IsPlainAbsolutePath(file.source) || deletes != file.target.isEmpty()
            || (!deletes && !IsPlainAbsolutePath(file.target)))
            return false;
        // The undo of a delete takes each file from its own place in the trash.
        if (shot.kind != BegunKind::UndoTrash && FolderOf(file.source) != FolderOf(picture.source))
            return false;
        if (!deletes && FolderOf(file.target) != FolderOf(picture.target))
            return false;
        if (file.overwrites && (shot.IsUndo() || deletes))
            return false;
        if (file.purge && (!file.overwrites || !file.toTrash))
            return false;
        // An undo brings back only a file that was overwritten where the operation put
        // its own; the undo of a delete only the very file it trashed.
        if (!file.overwritten.isEmpty()
            && (!shot.IsUndo() || shot.kind == BegunKind::UndoTrash
                || file.overwritten != file.source))
            return false;
        if (shot.kind == BegunKind::UndoTrash && file.trashed.file != file.source)
            return false;
        if (!file.trashed.file.isEmpty() && !IsPlainAbsolutePath(file.trashed.file))
            return false;
    }
    return true;
}

BegunShots::BegunShots(const QString& folder)
    : folder_(folder.endsWith(u'/') ? folder : folder + u'/')
{
}

QByteArray BegunShots::Write(const BegunShot& shot)
{
    QByteArray text = kHeader + '\n';
    text += QList<QByteArray> { kShotTag, Number(int(shot.kind)),
        Number(shot.when.toMSecsSinceEpoch()), Number(shot.undoing) }
                .join('\t')
        + '\n';
    for (const BegunFile& file : shot.files) {
        const QList<QByteArray> fields
            = QList<QByteArray> { kFileTag, Field(file.source), Field(file.target) }
            + StampFields(file.stamp) + QList<QByteArray> { Number(file.overwrites ? 1 : 0) }
            + StampFields(file.inTheWay)
            + QList<QByteArray> { Number(file.toTrash ? 1 : 0), Number(file.purge ? 1 : 0),
                  Field(file.overwritten), Field(file.trashed.file) }
            + StampFields(file.trashed.stamp);
        text += fields.join('\t') + '\n';
    }
    text += kEnd + '\n';
    if (shot.told)
        text += kTold + '\n';
    return text;
}

std::optional<BegunShot> BegunShots::Read(const QByteArray& text)
{
    if (text.size() > kMostBytes)
        return std::nullopt;
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 4 || lines[0] != kHeader)
        return std::nullopt;
    record_fields::FieldReader reader;
    auto number = [&](const QByteArray& field) { return reader.Number(field); };
    auto stamp = [&](const QList<QByteArray>& f, int at) { return reader.Stamp(f, at); };
    auto flag = [&](const QByteArray& field) { return reader.Flag(field); };

    const QList<QByteArray> head = lines[1].split('\t');
    if (head.size() != 4 || head[0] != kShotTag)
        return std::nullopt;
    BegunShot shot;
    const qint64 kind = number(head[1]);
    if (!reader.Ok() || kind < 0 || kind > kLastBegunKind)
        return std::nullopt;
    shot.kind = BegunKind(kind);
    shot.when = QDateTime::fromMSecsSinceEpoch(number(head[2]));
    shot.undoing = number(head[3]);
    qsizetype at = 2;
    for (; at < lines.size() && lines[at].startsWith(kFileTag + '\t'); ++at) {
        const QList<QByteArray> f = lines[at].split('\t');
        if (f.size() != kFileFields || shot.files.size() >= kMostFiles)
            return std::nullopt;
        BegunFile file;
        file.source = Text(f[1]);
        file.target = Text(f[2]);
        file.stamp = stamp(f, 3);
        file.overwrites = flag(f[7]);
        file.inTheWay = stamp(f, 8);
        file.toTrash = flag(f[12]);
        file.purge = flag(f[13]);
        file.overwritten = Text(f[14]);
        file.trashed = { Text(f[15]), stamp(f, 16) };
        shot.files << file;
    }
    // Only "end", perhaps "told", and the line end after them.
    if (at >= lines.size() || lines[at] != kEnd)
        return std::nullopt;
    for (++at; at < lines.size(); ++at) {
        if (lines[at] == kTold)
            shot.told = true;
        else if (!lines[at].isEmpty() || at != lines.size() - 1)
            return std::nullopt;
    }
    if (!reader.Ok() || !IsPlausible(shot))
        return std::nullopt;
    return shot;
}

QString BegunShots::Begin(const BegunShot& shot)
{
    const QByteArray text = Write(shot);
    static constexpr char kLetters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kTries = 100;
    for (int tried = 0; tried < kTries; ++tried) {
        QString name = QStringLiteral(".vorn-shot-");
        for (int i = 0; i < 6; ++i)
            name += QChar(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))]);
        QString path = folder_ + name;
        const QByteArray native = EncodeFileName(path);
        // Written under its own name, never renamed into place: a record that a kill cut
        // short has no "end" and is known for one whose shot never began.
        const int fd = ::open(
            native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {};
        const bool written
            = WriteAll(fd, text.constData(), std::size_t(text.size())) && ::fdatasync(fd) == 0;
        ::close(fd);
        if (!written || !SyncFolder(EncodeFileName(folder_))) {
            ::unlink(native.constData());
            return {};
        }
        return path;
    }
    return {};
}

void BegunShots::End(const QString& record)
{
    if (record.isEmpty())
        return;
    Reached(kEnding);
    // Not flushed: should the removal be lost, the next start finds the shot whole, with
    // its journal line, and only lets the record go.
    ::unlink(EncodeFileName(record).constData());
}

void BegunShots::Reached(int step) const
{
    if (hook_)
        hook_(step);
}

QList<BegunShots::Record> BegunShots::Left() const
{
    QList<Record> records;
    for (const QString& name : FolderEntries(folder_)) {
        if (!RecordName().match(name).hasMatch())
            continue;
        const QString path = folder_ + name;
        struct stat facts { };
        // Never through a link, and never a file larger than any plan.
        if (::lstat(EncodeFileName(path).constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
            continue;
        Record record { path, std::nullopt, true, false };
        if (facts.st_size <= kMostBytes) {
            const QByteArray text = ReadFileHead(path, kMostBytes);
            const QList<QByteArray> lines = text.split('\n');
            record.complete = lines.contains(kEnd);
            record.told = lines.contains(kTold);
            record.shot = Read(text);
        }
        records << record;
    }
    return records;
}

void BegunShots::MarkTold(const QString& record) const
{
    const int fd
        = ::open(EncodeFileName(record).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    const QByteArray line = kTold + '\n';
    if (WriteAll(fd, line.constData(), std::size_t(line.size())))
        ::fdatasync(fd);
    ::close(fd);
}

} // namespace vorn
