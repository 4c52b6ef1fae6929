#pragma once

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace vorn {

class KeyEditor;

// A field that takes the next key pressed in it, modifiers and all, as the key to add:
// Escape, Enter and the letters too, so that any of them can be given to an action.
// Only Tab and Shift+Tab move on, as everywhere, and can therefore not be given.
class KeyCaptureField final : public QLineEdit {
    Q_OBJECT

public:
    explicit KeyCaptureField(QWidget* parent);

Q_SIGNALS:
    void Captured(QKeyCombination chord);

protected:
    bool event(QEvent* event) override;
};

// The key editor's window ("キーの設定"): it shows a KeyEditor and hands it what the
// user does. "決定" is the default button, but Enter in the capture field is a key.
class KeyEditorWidget final : public QDialog {
    Q_OBJECT

public:
    KeyEditorWidget(KeyEditor& editor, QWidget* parent);

private:
    void ShowKeys();
    void ShowCapture();

    KeyEditor& editor_;
    QTreeWidget* actions_ = nullptr;
    KeyCaptureField* capture_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* add_ = nullptr;
};

} // namespace vorn
