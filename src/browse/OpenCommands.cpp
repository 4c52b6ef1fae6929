#include "OpenCommands.h"

#include "Browser.h"
#include "FolderListing.h"
#include "core/ImageList.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "core/UserPrompts.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace vorn {

OpenCommands::OpenCommands(ProgramContext& context, Browser& browser, MainWindowView& window)
    : context_(context)
    , browser_(browser)
    , window_(window)
{
}

QStringList OpenCommands::FilePatterns() const
{
    // The program's first three, as always, then the other JPEG names and whatever
    // the plug-ins read.
    QStringList patterns { QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
        QStringLiteral("*.gif") };
    for (const QString& extension : context_.Formats.Extensions())
        if (!patterns.contains(u'*' + extension))
            patterns << u'*' + extension;
    return patterns;
}

void OpenCommands::m_OpenFile_Click()
{
    //: The name of the file dialog's filter of the pictures the program reads.
    const QString path = context_.Prompts.ChooseOpenFile(tr("イメージファイル"), FilePatterns(),
        // The folder being sorted, or the user's pictures: never the program's own
        // folder, which is where the program runs from.
        context_.State.Images.SourceFolder.isEmpty() ? PicturesFolder()
                                                     : context_.State.Images.SourceFolder);
    if (path.isEmpty())
        return;
    browser_.OpenImageFile(path);
    window_.UpdateStatus();
}

void OpenCommands::m_OpenFolder_Click()
{
    //: The title of the folder dialog that opens a folder of pictures.
    const QString folder
        = context_.Prompts.ChooseFolder(tr("フォルダを選択してください"), DesktopFolder());
    if (folder.isEmpty())
        return;
    browser_.OpenSourceFolder(folder);
    window_.UpdateStatus();
}

std::optional<QString> OpenCommands::DropPath(const QMimeData& data) const
{
    if (!data.hasUrls() || data.urls().isEmpty())
        return std::nullopt;
    const QUrl first = data.urls().first();
    if (!first.isLocalFile())
        return std::nullopt;
    const QString path = first.toLocalFile();
    if (path.isEmpty() || !PathExists(path))
        return std::nullopt;
    if (!IsFolder(path) && !IsImageFile(QFileInfo(path).fileName(), context_.Formats))
        return std::nullopt;
    return path;
}

bool OpenCommands::Drop(const QMimeData& data)
{
    const std::optional<QString> path = DropPath(data);
    if (!path)
        return false;
    browser_.OpenPath(*path);
    window_.UpdateStatus();
    return true;
}

} // namespace vorn
