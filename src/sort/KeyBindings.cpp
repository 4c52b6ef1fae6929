#include "KeyBindings.h"

#include "KeyText.h"
#include "core/UserPrompts.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "platform/TextLineFile.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsLine.h"

#include <QFile>

#include <map>
#include <vector>

namespace vorn {

namespace {

// No binding needs more; a longer line is not read at all.
constexpr qsizetype kMaxLineLength = 200;
// A message names this many lines at most, and counts the rest.
constexpr int kNamedProblems = 20;

// Which lines of the file's bytes hold bytes its encoding has no character for, counted
// as SplitTextLines counts them: neither encoding has a CR or LF inside a character, so
// the lines of the bytes are the lines of the text.
std::vector<bool> UndecodableLines(const QByteArray& bytes)
{
    static const QByteArray kByteOrderMark("\xEF\xBB\xBF");
    const QByteArray mark = bytes.startsWith(kByteOrderMark) ? kByteOrderMark : QByteArray();
    std::vector<bool> undecodable;
    qsizetype start = mark.size();
    auto endLine = [&](qsizetype end) {
        undecodable.push_back(!IsWellEncodedSettingsText(mark + bytes.sliced(start, end - start)));
    };
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        endLine(i);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        endLine(bytes.size());
    return undecodable;
}

} // namespace

const std::optional<QList<QKeySequence>>& KeyBindings::Bound(int action) const
{
    return bound_.at(std::size_t(action));
}

void KeyBindings::Bind(int action, const QList<QKeySequence>& keys)
{
    bound_.at(std::size_t(action)) = keys;
}

bool KeyBindings::IsEmpty() const
{
    for (const auto& keys : bound_) {
        if (keys)
            return false;
    }
    return true;
}

QList<QKeySequence> KeyBindings::KeysOf(int action, int cursorKeyMode) const
{
    if (const auto& keys = Bound(action))
        return *keys;
    QList<QKeySequence> keys;
    for (const QKeySequence& key : KeyActions::DefaultKeys(action, cursorKeyMode)) {
        if (!ActionBoundTo(key[0]))
            keys << key;
    }
    return keys;
}

std::optional<int> KeyBindings::ActionBoundTo(QKeyCombination chord) const
{
    for (int action = 0; action < KeyAction::Count; ++action) {
        const auto& keys = Bound(action);
        if (!keys)
            continue;
        for (const QKeySequence& key : *keys) {
            if (key[0] == chord)
                return action;
        }
    }
    return std::nullopt;
}

KeyBindingsFile::KeyBindingsFile(const QString& configFolder)
    : path_(WithTrailingSlash(configFolder) + FileName())
{
}

QString KeyBindingsFile::FileName()
{
    return QStringLiteral("設定_キー.ini");
}

ParsedKeyBindings KeyBindingsFile::Parse(const QStringList& lines)
{
    return ParseLines(lines, {});
}

ParsedKeyBindings KeyBindingsFile::ParseLines(
    const QStringList& lines, const std::vector<bool>& undecodable)
{
    ParsedKeyBindings parsed;
    std::map<int, int> boundOn; // a key's combined value, and the line that bound it
    std::array<QList<QKeySequence>, KeyAction::Count> keys;
    std::array<bool, KeyAction::Count> given {};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString& line = lines[i];
        auto problem = [&](const QString& why) { parsed.problems.append({ number, why }); };
        if (line.trimmed().isEmpty())
            continue;
        if (std::size_t(i) < undecodable.size() && undecodable[std::size_t(i)]) {
            // The reader put a stand-in where the bytes were, which may well read as a
            // key (U+007F did): what the line meant cannot be known.
            //: Why a line of the keys file was not used: it holds bytes that are no
            //: character in code page 932 (or, behind a byte-order mark, in UTF-8).
            problem(tr("文字として読めないバイトがあります"));
            continue;
        }
        if (line.size() > kMaxLineLength) {
            //: Why a line of the keys file was not used.
            problem(tr("行が長すぎます"));
            continue;
        }
        SettingsFields fields;
        if (SplitSettingsLine(line, fields) != 2) {
            //: Why a line of the keys file was not used; keep "Action","Key" as it is.
            problem(tr("\"操作\",\"キー\" の形ではありません"));
            continue;
        }
        const std::optional<int> action = KeyActions::Named(fields[0].trimmed());
        if (!action) {
            //: Why a line of the keys file was not used.
            problem(tr("操作の名前が正しくありません"));
            continue;
        }
        const QString keyText = fields[1].trimmed();
        if (keyText.isEmpty()) {
            // The action is to have no key at all.
            given.at(std::size_t(*action)) = true;
            continue;
        }
        if (QKeySequence::fromString(keyText, QKeySequence::PortableText).count() > 1) {
            //: Why a line of the keys file was not used: "Ctrl+K, Ctrl+C" names two keys.
            problem(tr("キーは一つだけ指定できます"));
            continue;
        }
        const std::optional<QKeyCombination> chord = KeyText::Read(keyText);
        if (!chord) {
            //: Why a line of the keys file was not used: the text names no key.
            problem(tr("キーを読み取れません"));
            continue;
        }
        if (!KeyActions::IsBindable(*chord)) {
            //: Why a line of the keys file was not used: a modifier alone, or Tab.
            problem(tr("このキーには割り当てられません"));
            continue;
        }
        const auto [at, fresh] = boundOn.try_emplace(chord->toCombined(), number);
        if (!fresh) {
            //: Why a line of the keys file was not used: %1 is the key, %2 the number of
            //: the line that bound it first.
            problem(tr("%1 は %2 行目で割り当て済みです").arg(KeyText::Of(*chord)).arg(at->second));
            continue;
        }
        given.at(std::size_t(*action)) = true;
        keys.at(std::size_t(*action)) << QKeySequence(*chord);
    }
    for (int action = 0; action < KeyAction::Count; ++action) {
        if (given.at(std::size_t(action)))
            parsed.bindings.Bind(action, keys.at(std::size_t(action)));
    }
    return parsed;
}

QStringList KeyBindingsFile::Compose(const KeyBindings& bindings)
{
    QStringList lines;
    for (int action = 0; action < KeyAction::Count; ++action) {
        const auto& keys = bindings.Bound(action);
        if (!keys)
            continue;
        const QString name = QuotedField(KeyActions::Name(action));
        if (keys->isEmpty())
            lines << name + QStringLiteral(",\"\"");
        for (const QKeySequence& key : *keys)
            lines << name + u',' + QuotedField(KeyText::Of(key[0]));
    }
    return lines;
}

QByteArray KeyBindingsFile::Encode(const KeyBindings& bindings)
{
    return EncodeTextLines(Compose(bindings));
}

ParsedKeyBindings KeyBindingsFile::Read(const QByteArray& bytes)
{
    return ParseLines(SplitTextLines(DecodeSettingsText(bytes)), UndecodableLines(bytes));
}

QString KeyBindingsFile::WhyNotReadBack(int action, QKeyCombination chord)
{
    KeyBindings alone;
    alone.Bind(action, { QKeySequence(chord) });
    const ParsedKeyBindings back = Read(Encode(alone));
    if (!back.problems.isEmpty())
        return back.problems.first().why;
    if (back.bindings == alone)
        return QString();
    const auto& keys = back.bindings.Bound(action);
    if (!keys || keys->isEmpty())
        //: Why a key cannot be saved: the keys file would read its line as no key.
        return tr("読み込むとキーなしになります");
    //: Why a key cannot be saved: the keys file would read its line as key %1.
    return tr("読み込むと %1 になります").arg(KeyText::Of(keys->first()[0]));
}

ParsedKeyBindings KeyBindingsFile::Load() const
{
    // Not a folder, a pipe or a device: those are no keys file, and reading one might
    // never end.
    if (!IsOrdinaryFile(path_))
        return {};
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        //: Why the keys file was not used: it could not be opened; %1 is what the
        //: system said.
        const QString why = tr("読み込めません: %1").arg(file.errorString());
        return { {}, { { 0, why } } };
    }
    QByteArray bytes = file.read(kMaxBytes + 1);
    const bool tooLong = bytes.size() > kMaxBytes;
    if (tooLong) {
        // The line cut by the limit is not read either.
        bytes.truncate(std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1);
    }
    ParsedKeyBindings parsed = Read(bytes);
    if (tooLong) {
        //: Why the rest of the keys file was not used.
        // Said first: the lines it names may be many.
        parsed.problems.prepend({ int(SplitTextLines(DecodeSettingsText(bytes)).size()) + 1,
            tr("ファイルが大きすぎるため、ここから先は読みません") });
    }
    return parsed;
}

bool KeyBindingsFile::Save(const KeyBindings& bindings, UserPrompts& prompts) const
{
    // The editor lets no key through that would not read back; this holds the file to
    // it, so that a save can never leave a binding the next start reads otherwise.
    const ParsedKeyBindings back = Read(Encode(bindings));
    if (!(back.bindings == bindings) || !back.problems.isEmpty()) {
        //: A message: the keys were not saved, as the file would not read them back as
        //: they are; %1 is the file's path.
        prompts.ShowMessage(
            tr("キーの設定を保存しませんでした。読み込むと同じキーにならない行があります。\n%1")
                .arg(path_));
        return false;
    }
    return SaveSettingsLines(path_, Compose(bindings), prompts);
}

QString KeyBindingsFile::DescribeProblems(const QList<KeyBindingProblem>& problems) const
{
    if (problems.isEmpty())
        return QString();
    QStringList lines;
    for (const KeyBindingProblem& problem : problems.mid(0, kNamedProblems)) {
        if (problem.line > 0)
            //: One unused line of the keys file: %1 its number, %2 why.
            lines << tr("%1 行目: %2").arg(problem.line).arg(problem.why);
        else
            lines << problem.why;
    }
    if (problems.size() > kNamedProblems)
        //: After the unused lines of the keys file that were named: how many more.
        lines << tr("ほか %n 行", nullptr, int(problems.size() - kNamedProblems));
    //: After the start-up: lines of the keys file that were skipped; %1 is the file's
    //: path, %2 the lines, one a line, each with why. The other keys work.
    return tr("キーの設定ファイルの次の行は使用しません。ほかのキーは設定どおりです。\n%1\n\n%2")
        .arg(path_, lines.join(u'\n'));
}

} // namespace vorn
