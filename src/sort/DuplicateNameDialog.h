#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace vorn {

class UserPrompts;

// The question asked when a picture's name already exists at the destination: under
// which name should it be stored? This is the dialog's logic and the state of its
// controls; UserPrompts shows it (a Qt dialog in the program, code in the tests),
// calling the event handlers below as the user acts.
class DuplicateNameDialog {
    Q_DECLARE_TR_FUNCTIONS(vorn::DuplicateNameDialog)

public:
    explicit DuplicateNameDialog(UserPrompts& prompts);

    // Digits of a proposed sequence number, the text before it, and the first number.
    void SetSeqenceParam(int figure, const QString& splitter, int startNum);

    // Asks for the name under which `fileName` (in `sourceFolder`) is stored in
    // `destinationFolder` (both ending in '/'). Returns the chosen full path, or empty
    // text when the user cancelled or closed the dialog. `shotSuffixes` are the endings
    // of the other files of its shot (".CR2", ".xmp"), which take the same name: a name
    // is taken when any of them is.
    QString GetFileName(const QString& fileName, const QString& sourceFolder,
        const QString& destinationFolder, const QStringList& shotSuffixes = {});

    // True when a file exists at the chosen path now, or at the chosen name with one of
    // the shot's endings: keeping a name that exists means overwriting those files.
    bool CheckDuplication() const;

    // "###,##0": 1200 reads 1,200.
    static QString FormatSize(qint64 size);

    // What the dialog's controls show.
    QString InputText; // inputFilename
    bool InputEnabled = true;
    bool UseSeqNumber = false; // "連番を付加する"
    QString ExtensionText; // labelExtension
    QString SourceInfo; // labelSrcInfo
    QString DestinationInfo; // labelDestInfo

    // Event handlers.
    void inputFilename_Change(const QString& text);
    void UseSeqNumber_Click(bool checked);
    // 0 "決定", 2 "取消". Returns false when the dialog stays open: the name typed
    // would not be a file in the destination folder, and the user has been told why.
    bool Command1_Click(int index);
    void Form_Unload();

    static constexpr int ConfirmButton = 0;
    static constexpr int CancelButton = 2;

private:
    QString FileFacts(const QString& path) const;
    // The first file in the way of `name` (lead ending first), or empty text.
    QString FirstTaken(const QString& name) const;

    UserPrompts& prompts_;
    QString SrcDir;
    QString DestDir;
    QString FileBase;
    QString FileExt;
    QStringList ShotExts;
    QString ResultPath;
    int ClosedBy = CancelButton;
    int SeqDigits = 0;
    QString SeqConnect;
    int SeqStart = 1;
};

} // namespace vorn
