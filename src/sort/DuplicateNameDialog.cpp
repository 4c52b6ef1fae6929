#include "DuplicateNameDialog.h"

#include "SequenceNumbers.h"
#include "core/UserPrompts.h"
#include "platform/FileSystem.h"

#include <QLocale>

namespace vorn {

DuplicateNameDialog::DuplicateNameDialog(UserPrompts& prompts)
    : prompts_(prompts)
{
}

void DuplicateNameDialog::SetSeqenceParam(int figure, const QString& splitter, int startNum)
{
    // A negative digit count is stored as 0.
    SeqDigits = figure > 0 ? figure : 0;
    SeqConnect = splitter;
    SeqStart = startNum;
}

QString DuplicateNameDialog::FormatSize(qint64 size)
{
    QLocale locale = QLocale::system();
    // Clearing the flag groups the digits even where the system locale's options leave the
    // separators out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(size);
}

QString DuplicateNameDialog::FileFacts(const QString& path) const
{
    const auto facts = GetFile(path);
    if (!facts)
        return {};
    //: The facts of a file in the same-name dialog: its size in bytes and when it was
    //: last modified.
    return tr("サイズ：%1バイト\n更新日：%2")
        .arg(FormatSize(facts->Size),
            QLocale::system().toString(facts->DateLastModified, QLocale::ShortFormat));
}

QString DuplicateNameDialog::GetFileName(const QString& fileName, const QString& sourceFolder,
    const QString& destinationFolder, const QStringList& shotSuffixes)
{
    SrcDir = sourceFolder;
    DestDir = destinationFolder;
    FileBase = GetBaseName(fileName);
    FileExt = u'.' + GetExtensionName(fileName);
    ShotExts = shotSuffixes;
    ResultPath.clear();
    ClosedBy = CancelButton;

    // Every opening starts from the designed state.
    UseSeqNumber = false;
    InputEnabled = true;
    inputFilename_Change(FileBase);
    ExtensionText = FileExt;
    // The other files of the shot, as the status line lists them.
    for (const QString& suffix : ShotExts)
        ExtensionText += QStringLiteral(" +") + suffix.mid(1);
    SourceInfo = FileFacts(SrcDir + fileName);

    prompts_.ShowDuplicateNameDialog(*this);
    return ClosedBy == CancelButton ? QString() : ResultPath;
}

QString DuplicateNameDialog::FirstTaken(const QString& name) const
{
    if (FileExists(DestDir + name + FileExt))
        return DestDir + name + FileExt;
    for (const QString& suffix : ShotExts) {
        if (FileExists(DestDir + name + suffix))
            return DestDir + name + suffix;
    }
    return {};
}

bool DuplicateNameDialog::CheckDuplication() const
{
    if (ResultPath.isEmpty())
        return false;
    return !FirstTaken(ResultPath.mid(DestDir.size()).chopped(FileExt.size())).isEmpty();
}

void DuplicateNameDialog::inputFilename_Change(const QString& text)
{
    InputText = text;
    if (!UseSeqNumber)
        FileBase = text;
    const QString taken = FirstTaken(text);
    //: In the same-name dialog's box for the file already in the folder: the name now
    //: typed is free.
    DestinationInfo = !taken.isEmpty() ? FileFacts(taken) : tr("重複ファイルはありません");
}

void DuplicateNameDialog::UseSeqNumber_Click(bool checked)
{
    UseSeqNumber = checked;
    InputEnabled = !checked;
    if (!checked) {
        inputFilename_Change(FileBase);
        return;
    }
    const QString prefix = FileBase + SeqConnect;
    const std::optional<int> free = TakenNumbers(DestDir, prefix, SeqDigits,
        TakenNumbers::Ending::ExactExtension, QStringList { FileExt } + ShotExts)
                                        .FirstFree(SeqStart);
    // With every number taken the box holds the last one.
    inputFilename_Change(
        prefix + SequenceNumberText(free.value_or(kLastSequenceNumber), SeqDigits));
}

bool DuplicateNameDialog::Command1_Click(int index)
{
    if (index != CancelButton) {
        // An empty name would store a hidden ".jpg", and "../x" a file outside the
        // slot's folder.
        if (InputText.isEmpty()) {
            prompts_.ShowMessage(tr("ファイル名を入力してください"));
            return false;
        }
        if (!IsNameWithinFolder(InputText)) {
            prompts_.ShowMessage(tr("このファイル名は使えません"));
            return false;
        }
        ResultPath = DestDir + InputText + FileExt;
    }
    Form_Unload();
    ClosedBy = index;
    return true;
}

void DuplicateNameDialog::Form_Unload()
{
    ClosedBy = CancelButton;
}

} // namespace vorn
