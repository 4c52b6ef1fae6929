#pragma once

#include "core/UserPrompts.h"

class QWidget;

namespace vorn {

// The program's answers to UserPrompts: Qt's own dialogs.
class QtUserPrompts final : public UserPrompts {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const QString& text, const QString& title) override;
    bool AskOkCancel(const QString& text, const QString& title) override;
    QString ChooseOpenFile(
        const QString& filterName, const QStringList& patterns, const QString& start) override;
    QString ChooseFolder(const QString& title, const QString& start) override;
    void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) override;
    void ShowPageEditor(PageEditor& editor) override;
    void ShowFolderEditor(FolderEditor& editor) override;
    void ShowOptionDialog(OptionDialog& dialog) override;
    void ShowKeyEditor(KeyEditor& editor) override;

private:
    QWidget* parent_ = nullptr;
};

} // namespace vorn
