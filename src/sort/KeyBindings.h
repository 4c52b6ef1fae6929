#pragma once

#include "KeyActions.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vorn {

class UserPrompts;

// The keys the user chose: for each action the keys file gives lines to, exactly those
// keys (maybe none); every other action keeps its default keys, less any the file gives
// another action.
class KeyBindings {
public:
    // The keys the file gives the action, or nothing when it gives it no line.
    const std::optional<QList<QKeySequence>>& Bound(int action) const;
    void Bind(int action, const QList<QKeySequence>& keys);
    // Whether the file gives any action a line: without one every key is as it always was.
    bool IsEmpty() const;

    // The keys that do the action now.
    QList<QKeySequence> KeysOf(int action, int cursorKeyMode) const;
    // The action the file gives the key to.
    std::optional<int> ActionBoundTo(QKeyCombination chord) const;

    bool operator==(const KeyBindings&) const = default;

private:
    std::array<std::optional<QList<QKeySequence>>, KeyAction::Count> bound_;
};

// A line of the keys file that was not used, and why.
struct KeyBindingProblem {
    int line = 0; // counted from 1
    QString why;
};

struct ParsedKeyBindings {
    KeyBindings bindings;
    QList<KeyBindingProblem> problems;
};

// The keys file, 設定_キー.ini in the config folder: one binding a line,
// "Action","Key", the key as KeyText spells it ("Shift+Space", "Num+1", "QuoteDbl"); an
// empty key leaves the action without one. Like the other settings files it is code
// page 932 with CR LF, or UTF-8 behind a byte-order mark.
class KeyBindingsFile {
    Q_DECLARE_TR_FUNCTIONS(vorn::KeyBindingsFile)

public:
    explicit KeyBindingsFile(const QString& configFolder);

    static QString FileName();
    QString Path() const { return path_; }

    // The file's bindings, and the lines it could not use. A missing file binds
    // nothing and has no problems.
    ParsedKeyBindings Load() const;

    // Replaces the file atomically with the bindings (removes nothing when none are
    // left: an empty file binds nothing). A failure is reported once; false then, and
    // also when the bytes would not read back as the bindings (nothing is written).
    bool Save(const KeyBindings& bindings, UserPrompts& prompts) const;

    // Every line used, in order; a key already bound on an earlier line, and a line
    // that does not read, is a problem and is skipped.
    static ParsedKeyBindings Parse(const QStringList& lines);
    static QStringList Compose(const KeyBindings& bindings);

    // The file's bytes, as Save writes them.
    static QByteArray Encode(const KeyBindings& bindings);
    // What a file of these bytes binds, as Load reads it: Parse, and a line holding bytes
    // that are no text in the file's encoding is a problem too.
    static ParsedKeyBindings Read(const QByteArray& bytes);

    // Why the key cannot be saved for the action: what reading makes of the bytes the
    // file would hold for it, when that is not the same key. Empty when it reads back.
    // The editor asks this of every key before it takes it, and Save holds the whole
    // file to the same reading.
    static QString WhyNotReadBack(int action, QKeyCombination chord);

    // The message that names the problems, one a line; empty when there are none.
    QString DescribeProblems(const QList<KeyBindingProblem>& problems) const;

    // A keys file holds a few dozen lines; reading stops after this many bytes so that
    // an enormous file cannot hold up the start.
    static constexpr qint64 kMaxBytes = qint64(64) * 1024;

private:
    static ParsedKeyBindings ParseLines(
        const QStringList& lines, const std::vector<bool>& undecodable);

    QString path_;
};

} // namespace vorn
