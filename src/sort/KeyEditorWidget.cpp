#include "KeyEditorWidget.h"

#include "KeyActions.h"
#include "KeyEditor.h"
#include "KeyText.h"
#include "core/AccessKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

bool MovesTheFocus(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
        && (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
}

bool IsModifierAlone(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
        || key == Qt::Key_AltGr || key == Qt::Key_Meta || key == Qt::Key_Super_L
        || key == Qt::Key_Super_R || key == 0 || key == Qt::Key_unknown;
}

QPushButton* EditorButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

KeyCaptureField::KeyCaptureField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

bool KeyCaptureField::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QLineEdit::event(event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (MovesTheFocus(*key))
        return QLineEdit::event(event);
    // Every other key is the field's: neither the dialog's access keys nor its Escape
    // and Enter take it.
    event->accept();
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && !IsModifierAlone(key->key())) {
        const QKeyCombination chord = ChordOf(key->key(), key->modifiers(), key->nativeScanCode());
        setText(KeyText::Of(chord));
        Q_EMIT Captured(chord);
    }
    return true;
}

KeyEditorWidget::KeyEditorWidget(KeyEditor& editor, QWidget* parent)
    : QDialog(parent)
    , editor_(editor)
{
    setObjectName(QStringLiteral("KeyEditor"));
    //: The title of the key editor, which sets the keys of every action.
    setWindowTitle(tr("キーの設定"));
    auto* layout = new QVBoxLayout(this);

    actions_ = new QTreeWidget(this);
    actions_->setObjectName(QStringLiteral("Actions"));
    actions_->setRootIsDecorated(false);
    actions_->setColumnCount(2);
    //: The key editor's column headings: the actions and their keys.
    actions_->setHeaderLabels({ tr("操作"), tr("キー") });
    //: What a screen reader calls the key editor's list of actions.
    actions_->setAccessibleName(tr("操作とキーの一覧"));
    for (int action = 0; action < KeyEditor::ActionCount(); ++action)
        new QTreeWidgetItem(actions_, { KeyEditor::ActionText(action), QString() });
    actions_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    actions_->header()->setStretchLastSection(true);
    actions_->setMinimumSize(520, 340);
    layout->addWidget(actions_);

    capture_ = new KeyCaptureField(this);
    capture_->setObjectName(QStringLiteral("CaptureKey"));
    //: The label of the field that takes the key the user presses next.
    const QString captureCaption = tr("新しいキー(&N)");
    auto* captureLabel = new QLabel(captureCaption, this);
    captureLabel->setBuddy(capture_);
    capture_->setAccessibleName(WithoutAccessKey(captureCaption));
    //: What a screen reader says of the capture field: how it is used.
    capture_->setAccessibleDescription(tr("割り当てるキーを押してください。Tab で次へ進みます"));
    //: The placeholder of the capture field.
    capture_->setPlaceholderText(tr("ここでキーを押す"));
    //: The key editor's button: gives the key pressed to the chosen action.
    add_ = EditorButton(tr("追加(&A)"), QStringLiteral("AddKey"), this);
    auto* captureRow = new QHBoxLayout;
    captureRow->addWidget(captureLabel);
    captureRow->addWidget(capture_, 1);
    captureRow->addWidget(add_);
    layout->addLayout(captureRow);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("CaptureNote"));
    note_->setTextFormat(Qt::PlainText);
    note_->setMinimumHeight(2 * note_->fontMetrics().height());
    layout->addWidget(note_);

    //: The key editor's button: takes every key from the chosen action.
    auto* clear = EditorButton(tr("キーを外す(&D)"), QStringLiteral("ClearKeys"), this);
    //: The key editor's button: every action gets its default keys back.
    auto* defaults
        = EditorButton(tr("すべて既定に戻す(&R)"), QStringLiteral("RestoreDefaults"), this);
    //: The key editor's button: saves the keys and closes.
    auto* ok = new QPushButton(tr("決定(&O)"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    //: The key editor's button: closes without saving.
    auto* cancel = EditorButton(tr("キャンセル(&C)"), QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(actions_, &QTreeWidget::currentItemChanged, this, [this] {
        editor_.Select(actions_->indexOfTopLevelItem(actions_->currentItem()));
        ShowCapture();
    });
    connect(capture_, &KeyCaptureField::Captured, this, [this](QKeyCombination chord) {
        editor_.Capture(chord);
        ShowCapture();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        editor_.AddCaptured();
        ShowKeys();
        ShowCapture();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        editor_.ClearKeys();
        ShowKeys();
        ShowCapture();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        editor_.RestoreDefaults();
        ShowKeys();
        ShowCapture();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (editor_.Accept())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    ShowKeys();
    actions_->setCurrentItem(actions_->topLevelItem(editor_.Selected()));
    actions_->setFocus();
    ShowCapture();
}

void KeyEditorWidget::ShowKeys()
{
    for (int action = 0; action < KeyEditor::ActionCount(); ++action)
        actions_->topLevelItem(action)->setText(1, editor_.KeysText(action));
}

void KeyEditorWidget::ShowCapture()
{
    note_->setText(editor_.CaptureNote());
    add_->setEnabled(editor_.CanAdd());
}

} // namespace vorn
