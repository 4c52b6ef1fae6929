#include "KeyEditor.h"

#include "KeyText.h"

#include <algorithm>

namespace vorn {

namespace {

QList<QKeySequence> SortedKeys(QList<QKeySequence> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

KeyEditor::KeyEditor(const KeyBindings& bindings, int cursorKeyMode, Saver save)
    : cursorKeyMode_(cursorKeyMode)
    , save_(std::move(save))
{
    for (int action = 0; action < KeyAction::Count; ++action)
        keys_.at(std::size_t(action)) = bindings.KeysOf(action, cursorKeyMode);
}

QList<QKeySequence> KeyEditor::Keys(int action) const
{
    return keys_.at(std::size_t(action));
}

void KeyEditor::Select(int action)
{
    if (action >= 0 && action < KeyAction::Count)
        selected_ = action;
}

void KeyEditor::Capture(QKeyCombination chord)
{
    captured_ = QKeySequence(chord);
    // Asked of the key alone: the action's name does not change what the key reads as.
    unsaveable_ = KeyActions::IsBindable(chord) ? KeyBindingsFile::WhyNotReadBack(selected_, chord)
                                                : QString();
}

std::optional<int> KeyEditor::Holder(QKeyCombination chord, int except) const
{
    for (int action = 0; action < KeyAction::Count; ++action) {
        if (action != except && keys_.at(std::size_t(action)).contains(QKeySequence(chord)))
            return action;
    }
    return std::nullopt;
}

QString KeyEditor::CaptureNote() const
{
    if (!captured_)
        return QString();
    const QKeyCombination chord = (*captured_)[0];
    const QString key = KeyText::Of(chord);
    if (!KeyActions::IsBindable(chord))
        //: Under the key editor's capture field: %1 is a key no action can have (Tab).
        return tr("%1 は割り当てられません（Tab はフォーカスの移動に使います）").arg(key);
    if (!unsaveable_.isEmpty())
        //: Under the key editor's capture field: %1 is a key the keys file cannot hold,
        //: %2 why: what the file would read instead.
        return tr("%1 は割り当てられません。キーの設定ファイルに保存すると、同じキーとして"
                  "読み込めません（%2）")
            .arg(key, unsaveable_);
    if (keys_.at(std::size_t(selected_)).contains(*captured_))
        //: Under the key editor's capture field: the chosen action has the key already.
        return tr("%1 はこの操作に割り当て済みです").arg(key);
    if (const auto holder = Holder(chord, selected_))
        //: Under the key editor's capture field: %1 is the key pressed, %2 the action
        //: that has it; adding the key takes it from that action.
        return tr("%1 は「%2」に割り当てられています。\n追加すると、そちらからは外れます。")
            .arg(key, KeyActions::Description(*holder));
    return QString();
}

bool KeyEditor::CanAdd() const
{
    return captured_ && KeyActions::IsBindable((*captured_)[0]) && unsaveable_.isEmpty()
        && !keys_.at(std::size_t(selected_)).contains(*captured_);
}

void KeyEditor::AddCaptured()
{
    if (!CanAdd())
        return;
    if (const auto holder = Holder((*captured_)[0], selected_))
        keys_.at(std::size_t(*holder)).removeAll(*captured_);
    keys_.at(std::size_t(selected_)) << *captured_;
}

void KeyEditor::ClearKeys()
{
    keys_.at(std::size_t(selected_)).clear();
}

void KeyEditor::RestoreDefaults()
{
    for (int action = 0; action < KeyAction::Count; ++action)
        keys_.at(std::size_t(action)) = KeyActions::DefaultKeys(action, cursorKeyMode_);
}

KeyBindings KeyEditor::Result() const
{
    KeyBindings result;
    for (int action = 0; action < KeyAction::Count; ++action) {
        const QList<QKeySequence>& keys = keys_.at(std::size_t(action));
        if (SortedKeys(keys) != SortedKeys(KeyActions::DefaultKeys(action, cursorKeyMode_)))
            result.Bind(action, keys);
    }
    return result;
}

bool KeyEditor::Accept()
{
    if (save_ && !save_(Result()))
        return false;
    accepted_ = true;
    return true;
}

} // namespace vorn
