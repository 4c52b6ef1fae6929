#include "Browser.h"

#include "FolderListing.h"
#include "QtPictureDecoder.h"
#include "Resample.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace vorn {

Browser::Browser(ProgramContext& context, MainWindowView& window)
    : context_(context)
    , window_(window)
    , png_(context.BaseFolder + QStringLiteral("dll/ifPNG.spi"))
{
}

void Browser::ListImages()
{
    vorn::ListImages(context_.State.Images, context_.PngPluginPresent);
}

void Browser::ShowNothing()
{
    unshowable_.clear();
    picture1_.Clear();
    display_.Clear();
    window_.RefreshView();
}

void Browser::OpenSourceFolder(const QString& folder)
{
    ImageList& list = context_.State.Images;
    list.SourceFolder = WithTrailingSlash(folder);
    ListImages();
    if (list.ImageCount() != 0) {
        LoadImage(list.ImagePath(1));
        list.CurrentIndex = 1;
    } else {
        list.CurrentIndex = 0;
        context_.State.PictureLoaded = false;
        ShowNothing();
    }
}

void Browser::OpenImageFile(const QString& path)
{
    if (!IsImageFile(QFileInfo(path).fileName(), context_.PngPluginPresent))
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

void Browser::OpenPath(const QString& path)
{
    if (IsFolder(path))
        OpenSourceFolder(path);
    else
        OpenImageFile(path);
    DrawPicture(0);
}

void Browser::RemoveCurrentImage()
{
    ImageList& list = context_.State.Images;
    RemoveCurrentEntry(list);
    if (list.ImageCount() == 0) {
        context_.State.PictureLoaded = false;
        picture1_.Clear();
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

void Browser::LoadImage(const QString& path)
{
    MainWindowState& state = context_.State;
    if (path.isEmpty() || !PathExists(path)) {
        ShowNothing();
        return;
    }
    state.PanX = 0;
    state.PanY = 0;
    picture1_.Clear();
    // Linux names keep their case, so PHOTO.PNG is a PNG too.
    bool decoded = false;
    if (!path.endsWith(QStringLiteral("png"), Qt::CaseInsensitive))
        decoded = DecodeFile(path);
    else if (context_.PngPluginPresent)
        decoded = LoadPng(path) == 0;
    state.PictureLoaded = decoded;
    // A digit sends the file named in the status line, so the view must never go on
    // showing the picture before it.
    unshowable_ = decoded
        ? QString()
        : QStringLiteral("この画像は表示できません\n") + QFileInfo(path).fileName();
    DrawPicture(0);
    state.JustCopied = false;
}

bool Browser::DecodeFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The file is read into a buffer kept between pictures, never mapped: a map would
    // kill the program (SIGBUS) when another program cut the file short while it is
    // decoded. A file that shrinks while it is read is simply a short, failed one.
    const qint64 length = file.size();
    if (length <= 0)
        return false;
    if (fileBytes_.size() < length)
        fileBytes_.resize(length);
    qint64 read = 0;
    while (read < length) {
        const qint64 n = file.read(fileBytes_.data() + read, length - read);
        if (n <= 0)
            break;
        read += n;
    }
    const auto* data = reinterpret_cast<const uchar*>(fileBytes_.constData());
    bool decoded = false;
    if (JpegDecoder::LooksLikeJpeg(data, read) && !jpeg_.IsCmyk(data, read))
        decoded = jpeg_.Decode(data, read, picture1_);
    else
        decoded = DecodeWithQt(QByteArray::fromRawData(fileBytes_.constData(), read), picture1_);
    if (!decoded)
        picture1_.Clear();
    return decoded;
}

int Browser::LoadPng(const QString& path)
{
    const int result = png_.LoadPng(path, picture1_);
    if (result != 0)
        picture1_.Clear();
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
        QPainter painter(&view);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(state.PanX, state.PanY, picture1_.Image());
    }
    window_.RefreshView();
}

} // namespace vorn
