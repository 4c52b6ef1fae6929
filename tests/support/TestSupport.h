#pragma once

#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "pages/FolderEditor.h"
#include "pages/PageEditor.h"
#include "settings/OptionDialog.h"
#include "settings/WindowPlacement.h"
#include "sort/DuplicateNameDialog.h"
#include "sort/KeyEditor.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <sys/mount.h>

namespace vorn::test {

#ifdef VORN_DECODER_PROGRAM
// The tests' programs are not beside the decoder helper; every context uses the one
// just built.
inline const bool kUsesBuiltDecoder = [] {
    ProgramContext::DefaultDecoderProgram() = QStringLiteral(VORN_DECODER_PROGRAM);
    return true;
}();
#endif

// Every file test works in a folder of its own.
class Sandbox {
public:
    QString Path() const { return dir_.path() + u'/'; }
    QString FilePath(const QString& name) const { return Path() + name; }

    QString MakeFolder(const QString& name) const
    {
        QDir().mkpath(FilePath(name));
        return FilePath(name) + u'/';
    }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(FilePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QByteArray Read(const QString& name) const
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool Exists(const QString& name) const { return QFile::exists(FilePath(name)); }

    QStringList Entries(const QString& folder = {}) const
    {
        return QDir(FilePath(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir dir_;
};

// Sets a file's modification time `seconds` into the past.
inline bool Age(const QString& path, int seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(
            QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

// Answers the program's questions and keeps every message it was shown.
class RecordingPrompts : public UserPrompts {
public:
    struct Message {
        QString text;
        QString title;
    };
    void ShowMessage(const QString& text, const QString& title) override
    {
        messages.append({ text, title });
    }

    // Acts in the duplicate-name dialog as a user would; unset, the user cancels.
    void ShowDuplicateNameDialog(DuplicateNameDialog& dialog) override
    {
        ++duplicateQuestions;
        if (answerDuplicate)
            answerDuplicate(dialog);
        else
            dialog.Command1_Click(DuplicateNameDialog::CancelButton);
    }

    bool AskOkCancel(const QString& text, const QString& title) override
    {
        questions.append({ text, title });
        return answerOk;
    }
    QString ChooseOpenFile(
        const QString& filterName, const QStringList& patterns, const QString& start) override
    {
        fileFilter = filterName + u'|' + patterns.join(u';') + u'|';
        fileStart = start;
        return chosenPath;
    }
    QString ChooseFolder(const QString& title, const QString& start) override
    {
        folderQuestion = { title, start };
        return chosenPath;
    }

    void ShowPageEditor(PageEditor& editor) override
    {
        if (answerPageEditor)
            answerPageEditor(editor);
    }
    void ShowFolderEditor(FolderEditor& editor) override
    {
        if (answerFolderEditor)
            answerFolderEditor(editor);
    }
    void ShowOptionDialog(OptionDialog& dialog) override
    {
        if (answerOptionDialog)
            answerOptionDialog(dialog);
    }

    void ShowKeyEditor(KeyEditor& editor) override
    {
        if (answerKeyEditor)
            answerKeyEditor(editor);
    }

    std::function<void(PageEditor&)> answerPageEditor;
    std::function<void(KeyEditor&)> answerKeyEditor;
    std::function<void(FolderEditor&)> answerFolderEditor;
    std::function<void(OptionDialog&)> answerOptionDialog;
    QList<Message> messages;
    QList<Message> questions;
    bool answerOk = false;
    QString chosenPath; // what the file or folder dialog returns
    QString fileFilter;
    QString fileStart; // where the file dialog was to start // the last file dialog's filter, in
                       // the "name|patterns|" form
    Message folderQuestion; // the last folder dialog's title and start folder
    std::function<void(DuplicateNameDialog&)> answerDuplicate;
    int duplicateQuestions = 0;
};

// Stands in for the main window: reports a placement and records what it was asked.
class FakeWindow final : public WindowPlacementHost, public MainWindowView {
public:
    WindowPlacement QueryPlacement() const override { return placement; }
    void ApplyPlacement(const WindowPlacement& p) override { applied = p; }
    QRect AvailableArea() const override { return available; }
    void RefreshView() override { ++refreshes; }
    bool IsWindowNormal() const override { return normal; }
    void UpdateStatus() override { ++statusUpdates; }
    void FillPanes() override { ++paneFills; }
    void ShowCurrentPage() override { selectedRows.append(-1); }
    void SelectPageRow(int page) override { selectedRows.append(page); }
    void RefreshFolderList() override { ++folderRefreshes; }
    void RefreshPageRows() override { ++pageRowRefreshes; }
    void FocusPageList() override { ++focusReturns; }
    bool OpenFolderEditor(int slot) override
    {
        editedSlots.append(slot);
        return editorStores;
    }
    void ShowLastAction(const QString& text) override { lastActions.append(text); }

    WindowPlacement placement { 10, 20, 810, 620, WindowPlacement::Normal };
    QRect available { 0, 0, 1920, 1080 };
    std::optional<WindowPlacement> applied;
    bool normal = true;
    int refreshes = 0;
    int statusUpdates = 0;
    int paneFills = 0;
    QList<int> selectedRows; // pages whose rows were selected; -1 for ShowCurrentPage
    int folderRefreshes = 0;
    int pageRowRefreshes = 0;
    int focusReturns = 0;
    QList<int> editedSlots;
    bool editorStores = false; // what the folder editor reports: a slot registered
    QStringList lastActions;
};

// A small tmpfs over a folder, for a real full disk or a real read-only folder. Needs
// root (the tests and CI run as root); a test skips where the machine refuses.
class ScratchMount {
public:
    explicit ScratchMount(const QString& folder, const QByteArray& options = "size=64k")
        : folder_(QFile::encodeName(folder))
        , options_(options)
    {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options_.constData()) == 0;
    }
    ~ScratchMount()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted_; }

    bool MakeReadOnly()
    {
        return ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                   options_.constData())
            == 0;
    }

private:
    QByteArray folder_;
    QByteArray options_;
    bool mounted_ = false;
};

} // namespace vorn::test
