#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vorn {

class FolderEditor;

// The folder editor's window ("フォルダ設定"): it shows a FolderEditor and hands it
// what the user does. "登録" is the default button.
class FolderEditorWidget final : public QDialog {
    Q_OBJECT

public:
    FolderEditorWidget(FolderEditor& editor, QWidget* parent);

    // Escape and the close box cancel.
    void reject() override;

private:
    void Show();
    void CloseIfDone();
    void ShowNextFileName();

    FolderEditor& editor_;
    QLineEdit* name_ = nullptr;
    QLineEdit* path_ = nullptr;
    QCheckBox* enableNum_ = nullptr;
    QLineEdit* numName_ = nullptr;
    QLineEdit* nextNum_ = nullptr;
    QLabel* nextFileName_ = nullptr; // what the numbering names the next picture
};

} // namespace vorn
