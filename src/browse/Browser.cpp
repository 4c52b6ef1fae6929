#include "Browser.h"

#include "FolderListing.h"
#include "Resample.h"
#include "ZoomSteps.h"
#include "core/MainWindowView.h"
#include "core/ProgramContext.h"
#include "decode/QtPictureDecoder.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vorn {

namespace {

// How long the user waits for a picture before the view says it is on its way.
constexpr int kLoadingHintMs = 500;

// What the view says of a picture that cannot be shown, after its name.
QString FailureText(DecodeFailure failure)
{
    switch (failure) {
    case DecodeFailure::TooLarge:
        //: Why a picture cannot be shown: it has too many pixels.
        return Browser::tr("(画像が大きすぎます)");
    case DecodeFailure::Unsupported:
        //: Why a picture cannot be shown: the program does not read its format.
        return Browser::tr("(対応していない形式です)");
    case DecodeFailure::TimedOut:
        //: Why a picture cannot be shown: reading it took too long and was given up.
        return Browser::tr("(読み込みに時間がかかりすぎました)");
    case DecodeFailure::Crashed:
        //: Why a picture cannot be shown: the helper that read it failed on it.
        return Browser::tr("(読み込み中にエラーが発生しました)");
    case DecodeFailure::Unavailable:
        //: Why a picture cannot be shown: the helper program that reads pictures does
        //: not start.
        return Browser::tr("(画像を読み込むプログラムを起動できません)");
    case DecodeFailure::Broken:
    case DecodeFailure::None: break;
    }
    //: Why a picture cannot be shown: the file is damaged or holds no picture.
    return Browser::tr("(ファイルが壊れているか、画像ではありません)");
}

// What the status line says, once, when no helper is started any more.
QString RefusalText(HelperRefusal why, const QString& program)
{
    switch (why) {
    case HelperRefusal::NotConfined:
        //: Said once in the status line when the helper that reads pictures cannot shut
        //: itself off from the rest of the system, so no picture is shown until the
        //: program is started again on a system that allows it.
        return Browser::tr(
            "画像を読み込むプログラムをこのシステムでは安全に隔離できないため、画像を表示しません");
    case HelperRefusal::CannotRun: break;
    }
    //: Said once in the status line when the helper that reads pictures cannot be run at
    //: all; %1 is its path.
    return Browser::tr("画像を読み込むプログラムを実行できないため、画像を表示しません: %1")
        .arg(ShownFileName(program));
}

} // namespace

Browser::Browser(ProgramContext& context, MainWindowView& window)
    : context_(context)
    , window_(window)
{
    QObject::connect(&pipeline_, &PicturePipeline::PictureDecoded, &pipeline_,
        [this](const QString& path) { OnPictureDecoded(path); });
    loadingHint_.setSingleShot(true);
    loadingHint_.setInterval(kLoadingHintMs);
    QObject::connect(&loadingHint_, &QTimer::timeout, &pipeline_, [this] {
        if (awaited_.isEmpty())
            return;
        //: Shown in the view while a picture takes a while to read; %1 is its file name.
        display_.ShowNotice(
            tr("読み込み中...\n%1").arg(ShownFileName(QFileInfo(awaited_).fileName())));
        window_.RefreshView();
    });
    QObject::connect(&smoothing_, &ZoomSmoothing::Finished, &pipeline_, [this] {
        if (DrawsScaled())
            DrawPicture(0);
    });
}

void Browser::SetDecodeDeadlines(std::chrono::milliseconds ahead, std::chrono::milliseconds urgent)
{
    deadlines_.AheadDeadline = ahead;
    deadlines_.UrgentDeadline = urgent;
    StartDecoders();
}

void Browser::SetDecoderStartRetries(std::vector<std::chrono::milliseconds> retries)
{
    deadlines_.StartRetries = std::move(retries);
    StartDecoders();
}

void Browser::EnsureDecoders()
{
    if (pipeline_.Decoders() == nullptr)
        StartDecoders();
}

void Browser::StartDecoders()
{
    DecoderPool::Settings settings;
    settings.Program = context_.DecoderProgram;
    for (const auto& plugin : plugins_.All())
        settings.Plugins.emplace_back(plugin->LibraryPath(), plugin->Extensions());
    settings.AheadDeadline = deadlines_.AheadDeadline;
    settings.UrgentDeadline = deadlines_.UrgentDeadline;
    settings.StartRetries = deadlines_.StartRetries;
    // Decoding ahead uses the cores the window leaves over.
    settings.AheadHelpers = std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    pipeline_.StartDecoders(std::move(settings));
    // Each picture says only that it cannot be shown; why, once.
    pipeline_.Decoders()->SetRefused([this, program = context_.DecoderProgram](HelperRefusal why) {
        window_.ShowLastAction(RefusalText(why, program));
    });
}

void Browser::ListImages()
{
    ImageList& list = context_.State.Images;
    if (listed_ && listed_->Folder == WithTrailingSlash(list.SourceFolder)) {
        list.SourceFolder = listed_->Folder;
        list.ImageNames = std::move(listed_->Pictures.Names);
        list.Companions = std::move(listed_->Pictures.Companions);
        listed_.reset();
        return;
    }
    vorn::ListImages(list, context_.Formats, ShotFilesOption(context_.Options));
}

void Browser::ClearPicture()
{
    picture1_.Clear();
    shownKey_.reset();
    shownCover_ = QSize();
}

QSize Browser::FitView() const
{
    // Actual size shows every pixel; fitting shows no more than the view holds. A zoom
    // that goes with its picture leaves the pictures ahead to be shown fitted; one kept
    // from picture to picture needs them whole.
    const bool zoomKept = context_.State.Zoom != 0 && context_.Options.KeepZoom == 1;
    return context_.Options.CurrentFullMode && !zoomKept ? display_.Size() : QSize();
}

bool Browser::IsFitted() const
{
    return context_.Options.CurrentFullMode && context_.State.Zoom == 0;
}

QSize Browser::DrawnCover() const
{
    // What the picture on show needs as it is drawn now: the view at fit, else all of it.
    return IsFitted() ? display_.Size() : QSize();
}

bool Browser::DrawsScaled() const
{
    const int zoom = context_.State.Zoom;
    return zoom != 0 && zoom != 100;
}

QSize Browser::ShownSize() const
{
    if (picture1_.IsEmpty())
        return {};
    if (IsFitted()) {
        const QSize view = display_.Size();
        return FittedSize(picture1_.Width(), picture1_.Height(), view.width(), view.height())
            .value_or(QSize());
    }
    if (context_.State.Zoom == 0)
        return { picture1_.Width(), picture1_.Height() };
    return zoom::ShownSize(picture1_.StoredSize(), context_.State.Zoom / 100.0);
}

QRect Browser::ShownRect() const
{
    const MainWindowState& state = context_.State;
    return { IsFitted() ? QPoint() : QPoint(state.PanX, state.PanY), ShownSize() };
}

QSize Browser::PannedSize() const
{
    if (context_.State.Zoom != 0)
        return ShownSize();
    return { picture1_.Width(), picture1_.Height() };
}

bool Browser::ShowsEnough() const
{
    const QSize view = DrawnCover();
    return shownCover_.isEmpty()
        || (!view.isEmpty() && shownCover_.width() >= view.width()
            && shownCover_.height() >= view.height());
}

void Browser::ShowNothing()
{
    StopAwaiting();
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
        list.CurrentIndex = 1;
        Load(list.ImagePath(1));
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
    // folder at its first picture instead; a RAW whose JPEG stands for its shot opens
    // at that shot.
    const std::optional<int> index = FindEntryHolding(list, picture);
    if (!index) {
        OpenSourceFolder(list.SourceFolder);
        return;
    }
    list.CurrentIndex = *index;
    LoadImage(list.ImagePath(*index));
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

void Browser::ListAgain()
{
    ImageList& list = context_.State.Images;
    if (list.SourceFolder.isEmpty())
        return;
    const QString shown = list.CurrentIndex >= 1 && list.CurrentIndex <= list.ImageCount()
        ? list.ImagePath(list.CurrentIndex)
        : QString();
    ListImages();
    if (list.ImageCount() == 0) {
        list.CurrentIndex = 0;
        context_.State.PictureLoaded = false;
        ShowNothing();
        return;
    }
    const std::optional<int> index = shown.isEmpty() ? std::nullopt : FindEntryHolding(list, shown);
    list.CurrentIndex = index.value_or(1);
    if (list.ImagePath(list.CurrentIndex) != shown)
        LoadImage(list.ImagePath(list.CurrentIndex));
}

void Browser::RemoveCurrentImage()
{
    // The picture on show is of a file that has just gone.
    shownKey_.reset();
    ImageList& list = context_.State.Images;
    RemoveCurrentEntry(list);
    if (list.ImageCount() == 0) {
        context_.State.PictureLoaded = false;
        StopAwaiting();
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

void Browser::TakeOutImage(const QString& folder, const QString& name)
{
    ImageList& list = context_.State.Images;
    if (list.SourceFolder != folder)
        return;
    const std::optional<int> index = FindImageIndex(list, folder + name);
    if (!index)
        return;
    if (*index == list.CurrentIndex) {
        TakeOutCurrentImage();
        return;
    }
    RemoveEntry(list, name);
}

void Browser::StopAwaiting()
{
    awaited_.clear();
    loadingHint_.stop();
}

bool Browser::PrepareLoad(const QString& path)
{
    StopAwaiting();
    EnsureDecoders();
    MainWindowState& state = context_.State;
    smoothing_.Drop();
    // A zoom goes with its picture, so sorting goes on as it was; one the user keeps
    // from picture to picture keeps its pan too, so the same part of a series of shots
    // stays in view.
    if (context_.Options.KeepZoom != 1 || state.Zoom == 0) {
        state.Zoom = 0;
        state.PanX = 0;
        state.PanY = 0;
    }
    if (path.isEmpty() || !PathExists(path)) {
        ShowNothing();
        return false;
    }
    const bool upright = context_.Options.ExifOrientation == 1;
    if (upright != upright_) {
        // The picture on show stands the other way now.
        upright_ = upright;
        ClearPicture();
    }
    pipeline_.SetUpright(upright);
    pipeline_.SetView(FitView());
    return true;
}

void Browser::Commit(const QString& path, DecodeOutcome outcome, DecodeFailure failure)
{
    const bool decoded = outcome == DecodeOutcome::Decoded;
    // A digit sends the file named in the status line, so the view must never go on
    // showing the picture before it.
    //: Shown in the view instead of a picture that cannot be shown; %1 is its file
    //: name, %2 why, in parentheses.
    unshowable_ = decoded
        ? QString()
        : tr("この画像は表示できません\n%1\n%2")
              .arg(ShownFileName(QFileInfo(path).fileName()), FailureText(failure));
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
    // A file that cannot be shown is still a file the user must be able to sort away.
    context_.State.PictureLoaded = true;
    Show(path);
    context_.State.JustCopied = false;
    return true;
}

void Browser::Show(const QString& path)
{
    // The picture on show again (after a copy, say) is already here.
    if (shownKey_ && shownKey_->Path == path && !picture1_.IsEmpty() && KeyOfFile(path) == shownKey_
        && ShowsEnough()) {
        Commit(path, DecodeOutcome::Decoded, DecodeFailure::None);
        return;
    }
    DecodeFailure failure = DecodeFailure::None;
    if (const std::optional<DecodeOutcome> ready = pipeline_.TakeIfReady(
            path, picture1_, shownKey_, true, &failure, DrawnCover().isEmpty(), &shownCover_)) {
        Commit(path, *ready, failure);
        return;
    }
    // Nothing of the picture before may stay on screen meanwhile; the cache keeps it
    // for a step back.
    awaited_ = path;
    unshowable_.clear();
    pipeline_.Keep(picture1_, shownKey_, shownCover_);
    ClearPicture();
    display_.Clear();
    window_.RefreshView();
    loadingHint_.start();
}

void Browser::ShowLargerPicture()
{
    const QString path = shownKey_->Path;
    pipeline_.SetView(FitView());
    DecodeFailure failure = DecodeFailure::None;
    // A zoom looks at this picture closely: its whole comes before anything else.
    const bool zoomed = DrawsScaled();
    if (pipeline_.TakeIfReady(path, picture1_, shownKey_, zoomed, &failure, true, &shownCover_))
        return; // the whole picture was at hand
    if (zoomed || !DrawnCover().isEmpty()) {
        // A zoom, or a grown view, shows the smaller picture until the whole one
        // arrives.
        DecodeAhead();
        return;
    }
    // Actual size cannot show a picture decoded for the view: the whole one is waited
    // for, as after a step.
    Show(path);
    DecodeAhead();
}

void Browser::ShowImage(const QString& path, int direction)
{
    direction_ = direction < 0 ? -1 : 1;
    if (!PrepareLoad(path))
        return;
    Show(path);
    context_.State.JustCopied = false;
    DecodeAhead();
}

void Browser::OnPictureDecoded(const QString& path)
{
    DecodeFailure failure = DecodeFailure::None;
    if (awaited_.isEmpty() && shownKey_ && shownKey_->Path == path && !ShowsEnough()) {
        // The whole picture for a view that has grown since the picture came.
        if (pipeline_.TakeIfReady(path, picture1_, shownKey_, false, &failure, true, &shownCover_)
            == DecodeOutcome::Decoded)
            DrawPicture(0);
        return;
    }
    if (awaited_.isEmpty() || path != awaited_)
        return;
    const std::optional<DecodeOutcome> ready = pipeline_.TakeIfReady(
        path, picture1_, shownKey_, false, &failure, DrawnCover().isEmpty(), &shownCover_);
    if (!ready)
        return;
    StopAwaiting();
    Commit(path, *ready, failure);
    DecodeAhead();
}

bool Browser::WaitForPicture(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (IsWaitingForPicture() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !IsWaitingForPicture();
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
    // The whole of the picture on show comes next, so that actual size is at hand.
    const bool reduced = shownKey_ && !shownCover_.isEmpty();
    pipeline_.Want(wanted, reduced ? shownKey_->Path : QString());
}

QStringList Browser::LoadPlugins(const QString& checker)
{
    return UsePlugins(
        ImagePlugins::Check(PluginFolder(), checker.isEmpty() ? PluginChecker() : checker));
}

QString Browser::PluginFolder() const
{
    return context_.BaseFolder + QStringLiteral("dll/");
}

QString Browser::PluginChecker() const
{
    return context_.BaseFolder + QStringLiteral("vorn-plugin-check");
}

QStringList Browser::UsePlugins(const PluginChecks& checks)
{
    plugins_.Take(checks);
    context_.Formats = plugins_.Formats();
    // The helpers load the plug-ins just taken.
    StartDecoders();
    return plugins_.Problems();
}

void Browser::ZoomChanged()
{
    if (awaited_.isEmpty() && shownKey_ && !picture1_.IsEmpty() && !ShowsEnough())
        ShowLargerPicture();
    DrawPicture(0);
}

void Browser::DrawZoomed(QImage& view)
{
    MainWindowState& state = context_.State;
    const QSize shown = ShownSize();
    const QPoint pan = zoom::KeptInView(QPoint(state.PanX, state.PanY), shown, display_.Size());
    state.PanX = pan.x();
    state.PanY = pan.y();
    display_.Clear();
    QPainter painter(&view);
    painter.scale(1 / view.devicePixelRatio(), 1 / view.devicePixelRatio());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (state.Zoom < 100 && shownKey_ && shownCover_.isEmpty()) {
        if (const QImage* smooth = smoothing_.Ready(*shownKey_, shown)) {
            painter.drawImage(pan, *smooth);
            return;
        }
        smoothing_.Request(*shownKey_, picture1_, shown);
    }
    // Nearest neighbour, and only the part in view: at 800 % the whole picture would be
    // sixty-four times its own size.
    const QRect target = QRect(pan, shown) & QRect(QPoint(), display_.Size());
    if (target.isEmpty())
        return;
    const double across = double(picture1_.Width()) / shown.width();
    const double down = double(picture1_.Height()) / shown.height();
    const QRectF source((target.x() - pan.x()) * across, (target.y() - pan.y()) * down,
        target.width() * across, target.height() * down);
    painter.drawImage(QRectF(target), picture1_.Image(), source);
}

void Browser::DrawPicture(int mode)
{
    if (awaited_.isEmpty() && shownKey_ && !picture1_.IsEmpty() && !ShowsEnough() && !DrawsScaled())
        ShowLargerPicture();
    if (!DrawsScaled())
        smoothing_.Drop();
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
    if (IsFitted()) {
        if (window_.IsWindowNormal())
            display_.Clear();
        const std::optional<QSize> fitted
            = FittedSize(picture1_.Width(), picture1_.Height(), view.width(), view.height());
        if (fitted) {
            ResamplePixels(picture1_.Pixels(), picture1_.Width(), picture1_.Height(),
                reinterpret_cast<std::uint32_t*>(view.bits()), int(view.bytesPerLine() / 4),
                *fitted);
        }
    } else if (DrawsScaled()) {
        if (!view.isNull())
            DrawZoomed(view);
    } else if (!view.isNull()) {
        if (state.Zoom != 0) {
            // A zoom to 100 % kept from another picture may lie outside this one.
            const QPoint pan
                = zoom::KeptInView(QPoint(state.PanX, state.PanY), ShownSize(), display_.Size());
            context_.State.PanX = pan.x();
            context_.State.PanY = pan.y();
        }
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
