#include "KeyBindings.h"

#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "platform/TextLineFile.h"
#include "settings/SettingsFiles.h"
#include "settings/SettingsLine.h"

#include <QFile>

#include <map>

namespace vorn {

namespace {

// No binding needs more; a longer line is not read at all.
constexpr qsizetype kMaxLineLength = 200;
// A message names this many lines at most, and counts the rest.
constexpr int kNamedProblems = 20;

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
        const QKeySequence key = QKeySequence::fromString(keyText, QKeySequence::PortableText);
        if (key.count() > 1) {
            //: Why a line of the keys file was not used: "Ctrl+K, Ctrl+C" names two keys.
            problem(tr("キーは一つだけ指定できます"));
            continue;
        }
        // A key whose written form reads back as another would change when saved.
        if (key.isEmpty() || key[0].key() == Qt::Key_unknown
            || QKeySequence::fromString(
                   key.toString(QKeySequence::PortableText), QKeySequence::PortableText)
                != key) {
            //: Why a line of the keys file was not used.
            problem(tr("キーを読み取れません"));
            continue;
        }
        if (!KeyActions::IsBindable(key[0])) {
            //: Why a line of the keys file was not used: a modifier alone, or Tab.
            problem(tr("このキーには割り当てられません"));
            continue;
        }
        const auto [at, fresh] = boundOn.try_emplace(key[0].toCombined(), number);
        if (!fresh) {
            //: Why a line of the keys file was not used: %1 is the key, %2 the number of
            //: the line that bound it first.
            problem(tr("%1 は %2 行目で割り当て済みです")
                        .arg(key.toString(QKeySequence::PortableText))
                        .arg(at->second));
            continue;
        }
        given.at(std::size_t(*action)) = true;
        keys.at(std::size_t(*action)) << key;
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
            lines << name + u',' + QuotedField(key.toString(QKeySequence::PortableText));
    }
    return lines;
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
    const QStringList lines = SplitTextLines(DecodeSettingsText(bytes));
    ParsedKeyBindings parsed = Parse(lines);
    if (tooLong) {
        //: Why the rest of the keys file was not used.
        // Said first: the lines it names may be many.
        parsed.problems.prepend(
            { int(lines.size()) + 1, tr("ファイルが大きすぎるため、ここから先は読みません") });
    }
    return parsed;
}

bool KeyBindingsFile::Save(const KeyBindings& bindings, UserPrompts& prompts) const
{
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
