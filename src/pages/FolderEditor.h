#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

namespace vorn {

struct DestinationSlot;
struct ProgramContext;
class PageFiles;
class SettingsFiles;

// Registers, changes or clears one slot of the current page ("フォルダ設定"): its
// name, its folder, and its own numbering. The state of the editor's controls and its
// event handlers; the program shows it as a Qt dialog.
class FolderEditor {
    Q_DECLARE_TR_FUNCTIONS(vorn::FolderEditor)

public:
    // The name the slot's own numbering gives the next picture sent to a slot (as it
    // stands in the editor), or empty text when no number is free. The program hands
    // in the transfer's own rule, so that what the editor shows is what a transfer does.
    using NamePreview = std::function<QString(const DestinationSlot& edited)>;

    FolderEditor(ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings,
        NamePreview preview = {});

    // Loads slot EditSlot of the current page; EditorResult becomes 0.
    void Form_Load();

    void inputEnableNum_Click(bool checked);
    // "参照": a folder chosen in the folder dialog fills the path and the name.
    void OpenFolder_Click();
    // "登録": stores every field and saves. Next-number text that is not a whole
    // number of 32 bits is refused with a message, and the editor stays open.
    void Regist_Click();
    void RegistCancel_Click();
    // The name the next picture gets from the numbering as the fields now read; empty
    // while the numbering is off, the next number is no whole number, the name cannot
    // be used, or no number is free.
    QString NextFileName() const;
    // "登録解除": empties the slot, its next number back at the option's start.
    void InfoClear_Click();

    QString inputFolderName;
    QString inputFolderPath;
    bool inputEnableNum = false;
    QString inputNumName;
    QString inputNextNum;
    bool NumNameEnabled = false;
    bool NextNumEnabled = false;
    bool Closed = false;

private:
    void ApplyEnablingRule();
    void Finish(bool stored);

    ProgramContext& context_;
    PageFiles& pageStore_;
    SettingsFiles& settings_;
    NamePreview preview_;
};

} // namespace vorn
