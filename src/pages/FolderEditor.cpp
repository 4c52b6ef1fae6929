#include "FolderEditor.h"

#include "FolderRegistration.h"
#include "PageFiles.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "settings/SettingsFiles.h"

#include <QDir>

namespace vorn {

FolderEditor::FolderEditor(
    ProgramContext& context, PageFiles& pageStore, SettingsFiles& settings, NamePreview preview)
    : context_(context)
    , pageStore_(pageStore)
    , settings_(settings)
    , preview_(std::move(preview))
{
}

void FolderEditor::Form_Load()
{
    const DestinationSlot& slot
        = context_.Slots.Slot(context_.Pages.CurrentPage, context_.EditSlot);
    inputFolderName = slot.FolderName;
    inputFolderPath = slot.FolderPath;
    inputEnableNum = slot.EnableNum == 1;
    inputNumName = slot.NumName;
    inputNextNum = QString::number(slot.NextNum);
    context_.EditorResult = 0;
    Closed = false;
    ApplyEnablingRule();
}

void FolderEditor::ApplyEnablingRule()
{
    // Both numbering fields belong to the slot's own numbering, so they can be edited
    // whenever it is on, whatever the options say about remembering numbers.
    NumNameEnabled = inputEnableNum;
    NextNumEnabled = inputEnableNum;
}

QString FolderEditor::NextFileName() const
{
    if (!inputEnableNum || !preview_)
        return {};
    bool whole = false;
    const int next = inputNextNum.trimmed().toInt(&whole);
    if (!whole || (!inputNumName.isEmpty() && !IsNameWithinFolder(inputNumName)))
        return {};
    DestinationSlot edited;
    edited.FolderPath = inputFolderPath;
    edited.EnableNum = 1;
    edited.NumName = inputNumName;
    edited.NextNum = next;
    return preview_(edited);
}

void FolderEditor::inputEnableNum_Click(bool checked)
{
    inputEnableNum = checked;
    ApplyEnablingRule();
}

void FolderEditor::OpenFolder_Click()
{
    const QString desktop = DesktopFolder();
    //: The title of the folder dialog that picks a slot's folder.
    QString chosen = context_.Prompts.ChooseFolder(tr("フォルダを選択してください"), desktop);
    if (chosen.isEmpty())
        return;
    inputFolderPath = chosen;
    // The program names the desktop itself, in the interface's language; any other
    // folder is named as it is on the disk.
    if (QDir::cleanPath(chosen) == QDir::cleanPath(desktop)) {
        //: The name a slot gets when the user picks the desktop folder as its folder.
        inputFolderName = tr("デスクトップ");
    } else {
        inputFolderName = LastPathComponent(chosen);
    }
}

void FolderEditor::Regist_Click()
{
    bool whole = false;
    const int next = inputNextNum.trimmed().toInt(&whole);
    if (!whole) {
        //: A message: the folder editor's next number is not a whole number.
        context_.Prompts.ShowMessage(tr("次転送番号には整数を入力してください"));
        return;
    }
    // The number name begins every numbered file's name in the slot's folder, so it
    // must not lead out of it; empty means numbers alone.
    if (!inputNumName.isEmpty() && !IsNameWithinFolder(inputNumName)) {
        context_.Prompts.ShowMessage(
            //: A message: the name a slot's numbering gives its files would lead out of
            //: the folder.
            tr("名前に「/」を含む名前や「.」「..」は指定できません"));
        return;
    }
    DestinationSlot& slot = context_.Slots.Slot(context_.Pages.CurrentPage, context_.EditSlot);
    slot.FolderName = inputFolderName;
    slot.FolderPath = inputFolderPath;
    slot.EnableNum = inputEnableNum ? 1 : 0;
    slot.NumName = inputNumName;
    slot.NextNum = next;
    Finish(true);
}

void FolderEditor::RegistCancel_Click()
{
    // EditorResult keeps the 0 from Form_Load, which tells the caller that nothing was stored.
    Closed = true;
}

void FolderEditor::InfoClear_Click()
{
    DestinationSlot& slot = context_.Slots.Slot(context_.Pages.CurrentPage, context_.EditSlot);
    slot = DestinationSlot {};
    slot.NextNum = context_.Options.owSeqStart;
    Finish(true);
}

void FolderEditor::Finish(bool stored)
{
    if (stored) {
        pageStore_.SaveSlots(context_.Pages, context_.Slots, settings_);
        context_.EditorResult = 1;
    }
    Closed = true;
}

} // namespace vorn
