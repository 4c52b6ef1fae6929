#include "Browser.h"

#include "FolderListing.h"
#include "decode/QtPictureDecoder.h"
#include "Resample.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace vorn {

Browser::Browser(ProgramContext& context, MainWindowView& window)
    : context_(context)
    , window_(window)
    , pipeline_(plugins_)
{
    QObject::connect(&pipeline_, &PicturePipeline::PictureDecoded, &pipeline_,
        [this](const QString& path) { OnPictureDecoded(path); });
}

void Browser::ListImages()
{
    ImageList& list = context_.State.Images;
    if (listed_ && listed_->Folder == WithTrailingSlash(list.SourceFolder)) {
        list.SourceFolder = listed_->Folder;
        list.ImageNames = std::move(listed_->Names);
        listed_.reset();
        return;
    }
    vorn::ListImages(list, context_.Formats);
}

void Browser::ClearPicture()
{
    picture1_.Clear();
    shownKey_.reset();
}

void Browser::ShowNothing()
{
    awaited_.clear();
    pipeline_.Want({});
    unshowable_.clear();
    ClearPicture();
    display_.Clear();
    window_.RefreshView();
}

void Browser::OpenSourceFolder(const QString& folder)
{
    ImageList& list = context_.State.Images;
    list.SourceFolder = WithTrailingSlash(folder);
    ListImages();
    if (list.ImageCount() != 0) {
        Load(list.ImagePath(1));
        list.CurrentIndex = 1;
        DecodeAhead();
    } else {
        list.CurrentIndex = 0;
        context_.State.PictureLoaded = false;
        ShowNothing();
    }
}

void Browser::OpenImageFile(const QString& path)
{
    if (!IsImageFile(QFileInfo(path).fileName(), context_.Formats))
        return;
    const QString picture = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    ImageList& list = context_.State.Images;
    list.SourceFolder = QFileInfo(picture).absolutePath();
    ListImages();
    // A path the listing does not hold (a folder named like a picture, say) opens the
    // folder at its first picture instead.
    const std::optional<int> index = FindImageIndex(list, picture);
    if (!index) {
        OpenSourceFolder(list.SourceFolder);
        return;
    }
    list.CurrentIndex = *index;
    LoadImage(picture);
}

void Browser::OpenPath(const QString& path, std::optional<ListedFolder> listed)
{
    listed_ = std::move(listed);
    if (IsFolder(path))
        OpenSourceFolder(path);
    else
        OpenImageFile(path);
    listed_.reset();
    DrawPicture(0);
}

void Browser::RemoveCurrentImage()
{
    // The picture on show is of a file that has just gone.
    shownKey_.reset();
    ImageList& list = context_.State.Images;
    RemoveCurrentEntry(list);
    if (list.ImageCount() == 0) {
        context_.State.PictureLoaded = false;
        awaited_.clear();
        pipeline_.Want({});
        ClearPicture();
        return;
    }
    LoadImage(list.ImagePath(list.CurrentIndex));
}

void Browser::TakeOutCurrentImage()
{
    // Taking the entry out loads the picture that follows (one decode, not two); only
    // an emptied list still needs the view cleared.
    RemoveCurrentImage();
    if (context_.State.Images.ImageCount() == 0)
        LoadImage(QString());
}

bool Browser::PrepareLoad(const QString& path)
{
    awaited_.clear();
    if (path.isEmpty() || !PathExists(path)) {
        ShowNothing();
        return false;
    }
    MainWindowState& state = context_.State;
    state.PanX = 0;
    state.PanY = 0;
    pipeline_.SetUpright(context_.Options.ExifOrientation == 1);
    return true;
}

void Browser::Commit(const QString& path, DecodeOutcome outcome)
{
    const bool decoded = outcome == DecodeOutcome::Decoded;
    context_.State.PictureLoaded = decoded;
    // A digit sends the file named in the status line, so the view must never go on
    // showing the picture before it.
    unshowable_ = decoded
        ? QString()
        : QStringLiteral("この画像は表示できません\n") + ShownFileName(QFileInfo(path).fileName());
    DrawPicture(0);
}

void Browser::LoadImage(const QString& path)
{
    if (Load(path))
        DecodeAhead();
}

bool Browser::Load(const QString& path)
{
    if (!PrepareLoad(path))
        return false;
    Commit(path, pipeline_.TakeNow(path, picture1_, shownKey_));
    context_.State.JustCopied = false;
    return true;
}

void Browser::ShowImage(const QString& path, int direction)
{
    direction_ = direction < 0 ? -1 : 1;
    if (!PrepareLoad(path))
        return;
    if (const std::optional<DecodeOutcome> ready
        = pipeline_.TakeIfReady(path, picture1_, shownKey_)) {
        Commit(path, *ready);
    } else {
        // Nothing of the picture before may stay on screen meanwhile; the cache keeps
        // it for a step back.
        awaited_ = path;
        context_.State.PictureLoaded = false;
        unshowable_.clear();
        pipeline_.Keep(picture1_, shownKey_);
        ClearPicture();
        display_.Clear();
        window_.RefreshView();
    }
    context_.State.JustCopied = false;
    DecodeAhead();
}

void Browser::OnPictureDecoded(const QString& path)
{
    if (awaited_.isEmpty() || path != awaited_)
        return;
    const std::optional<DecodeOutcome> ready
        = pipeline_.TakeIfReady(path, picture1_, shownKey_, false);
    if (!ready)
        return;
    ShowAwaited(path, *ready);
}

void Browser::FinishWaiting()
{
    if (awaited_.isEmpty())
        return;
    const QString path = awaited_;
    ShowAwaited(path, pipeline_.TakeNow(path, picture1_, shownKey_));
}

void Browser::ShowAwaited(const QString& path, DecodeOutcome outcome)
{
    awaited_.clear();
    // The step that asked for it has already counted the picture as shown.
    const bool loaded = context_.State.PictureLoaded;
    Commit(path, outcome);
    context_.State.PictureLoaded = loaded;
    DecodeAhead();
}

void Browser::DecodeAhead()
{
    const ImageList& list = context_.State.Images;
    const int count = list.ImageCount();
    // While the user waits for a picture, it has the machine to itself.
    if (!awaited_.isEmpty()) {
        pipeline_.Want({ awaited_ });
        return;
    }
    QStringList wanted;
    if (count > 1 && list.CurrentIndex >= 1 && list.CurrentIndex <= count) {
        // Two pictures on in the direction of travel, and the one just left behind.
        for (const int offset : { direction_, 2 * direction_, -direction_ }) {
            const int index = (list.CurrentIndex - 1 + offset % count + count) % count + 1;
            const QString path = list.ImagePath(index);
            if (index != list.CurrentIndex && !wanted.contains(path))
                wanted << path;
        }
    }
    pipeline_.Want(wanted);
}

QStringList Browser::LoadPlugins(const QString& checker)
{
    plugins_.LoadFolder(context_.BaseFolder + QStringLiteral("dll/"),
        checker.isEmpty() ? context_.BaseFolder + QStringLiteral("vorn-plugin-check") : checker);
    context_.Formats = plugins_.Formats();
    return plugins_.Problems();
}

int Browser::LoadPicture(const QString& path)
{
    constexpr int kNoPlugin = -100;
    ImagePlugin* plugin = plugins_.For(path);
    const int result = plugin != nullptr ? plugin->LoadPicture(path, picture1_) : kNoPlugin;
    if (result != 0)
        ClearPicture();
    return result;
}

void Browser::DrawPicture(int mode)
{
    const MainWindowState& state = context_.State;
    if (!state.PictureLoaded || picture1_.IsEmpty()) {
        if (!unshowable_.isEmpty()) {
            display_.ShowNotice(unshowable_);
            window_.RefreshView();
        }
        return;
    }
    if (mode == 0)
        display_.Clear();
    QImage& view = display_.Image();
    if (context_.Options.CurrentFullMode) {
        if (window_.IsWindowNormal())
            display_.Clear();
        const std::optional<QSize> fitted
            = FittedSize(picture1_.Width(), picture1_.Height(), view.width(), view.height());
        if (fitted) {
            ResamplePixels(picture1_.Pixels(), picture1_.Width(), picture1_.Height(),
                reinterpret_cast<std::uint32_t*>(view.bits()), int(view.bytesPerLine() / 4),
                *fitted);
        }
    } else if (!view.isNull()) {
        // The pan and the picture are in device pixels: at actual size one pixel of
        // the picture is one pixel of the screen, whatever the screen's scale.
        QPainter painter(&view);
        painter.scale(1 / view.devicePixelRatio(), 1 / view.devicePixelRatio());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(state.PanX, state.PanY, picture1_.Image());
    }
    window_.RefreshView();
}

} // namespace vorn
