#pragma once

#include "FolderListing.h"
#include "PicturePipeline.h"
#include "PictureView.h"
#include "ZoomSmoothing.h"
#include "decode/BackBuffer.h"
#include "decode/DecodeOutcome.h"
#include "decode/ImagePlugins.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <vector>

namespace vorn {

class MainWindowView;
struct ProgramContext;

// Opens source folders and pictures, brings the current picture into the back buffer
// (decoded ahead by the pipeline where it could be) and draws it into the view.
class Browser {
    Q_DECLARE_TR_FUNCTIONS(vorn::Browser)

public:
    Browser(ProgramContext& context, MainWindowView& window);

    // Makes `folder` the source folder and shows its first picture, or an empty view.
    void OpenSourceFolder(const QString& folder);

    // Opens the folder of the picture at `path` with that picture current. A file that
    // is not a picture by name is ignored, and what was open stays.
    void OpenImageFile(const QString& path);

    // Opens a folder as the source folder, or a picture with its folder, and draws.
    // `listed` is the folder's listing when it was made ahead.
    void OpenPath(const QString& path, std::optional<ListedFolder> listed = std::nullopt);

    // Lists the source folder again, after the way shots are grouped changed: the
    // picture on show stays current, as the entry of its shot when it joined one.
    void ListAgain();

    // Takes the current picture out of the list and loads the one that takes its place.
    void RemoveCurrentImage();

    // After the current picture was moved away or deleted: takes it out of the list,
    // and shows the one that takes its place, or an empty view when none is left.
    void TakeOutCurrentImage();
    // Takes the picture `name` of folder `folder` out of the list, once it went
    // elsewhere: the user may have stepped on while it was copied, and the picture on
    // show then stays. Nothing when the list is of another folder by now.
    void TakeOutImage(const QString& folder, const QString& name);

    // Shows the picture at `path` after a move, an undo or an open, as a step does: the
    // file is current at once (PictureLoaded: it can be sorted even when it cannot be
    // shown), and the picture is drawn when it is decoded. Empty text, or a path where
    // nothing is, clears the back buffer and the view. A picture that cannot be
    // decoded leaves the view saying so, with the file's name and the reason, until
    // another picture is drawn.
    void LoadImage(const QString& path);

    // Shows the picture at `path` after a step in `direction` (+1 on, -1 back). A
    // picture decoded ahead is drawn at once; one that is not yet is decoded before
    // anything else while the view stays empty (saying after a moment that it is on
    // its way), and drawn when it is ready, unless another picture has been asked for
    // meanwhile. The caller decides PictureLoaded.
    void ShowImage(const QString& path, int direction);

    // True while the picture asked for is still being decoded.
    bool IsWaitingForPicture() const { return !awaited_.isEmpty(); }

    // Lets the window's events run until that picture is drawn, for at most
    // `timeoutMs` (tests and benchmarks). False when time ran out.
    bool WaitForPicture(int timeoutMs = 30000);

    // The program is about to move, delete or overwrite the file at `path`, or just
    // did: a picture decoded ahead from it is dropped. Any thread.
    void ForgetFile(const QString& path) { pipeline_.Forget(path); }

    PicturePipeline& Pipeline() { return pipeline_; }

    // How long a decode may take, ahead and while the user waits, before its helper is
    // ended (tests); the helpers start again with them.
    void SetDecodeDeadlines(std::chrono::milliseconds ahead, std::chrono::milliseconds urgent);
    // The back-offs after which helpers that ended before their hello are started
    // again (tests); the helpers start again with them.
    void SetDecoderStartRetries(std::vector<std::chrono::milliseconds> retries);

    // Tries and loads the plug-ins of the program's dll/ folder (see ImagePlugins),
    // makes the names they read pictures, and starts the decoder helpers with them.
    // Returns a line per plug-in left out. `checker` is the helper that tries them,
    // beside the program unless named.
    QStringList LoadPlugins(const QString& checker = {});
    // The same in two halves: the trying, which may run on a thread while the window
    // is built, and taking what it found.
    QString PluginFolder() const;
    QString PluginChecker() const;
    QStringList UsePlugins(const PluginChecks& checks);
    const ImagePlugins& Plugins() const { return plugins_; }

    // Draws the back buffer into the view: fitted or at actual size, as the display
    // mode says, or at the zoom level on (MainWindowState::Zoom). Mode 0 clears the
    // view first. While the current picture is one that could not be decoded, every
    // draw shows the notice instead.
    //
    // A zoom draws from whatever is held, so it never waits: a picture decoded for the
    // view is scaled up until its whole, asked for first, arrives. Below 100 % the
    // quick nearest-neighbour picture shows until its smooth reduction is made; at and
    // above, only the part in view is scaled. At 100 % the zoom is actual size, which
    // waits for the whole picture as it always has.
    void DrawPicture(int mode);

    // After the zoom level or the display mode changed: brings the whole picture when
    // the level needs it, and draws.
    void ZoomChanged();

    // Whether the picture on show is fitted into the view (fit, no zoom on).
    bool IsFitted() const;
    // The picture's size as stored, upright: what zoom levels count from. Empty while
    // no picture is held.
    QSize StoredSize() const { return picture1_.StoredSize(); }
    // The picture's size on screen at the zoom level on, or at fit or actual size.
    QSize ShownSize() const;
    // Where the picture lies in the view, in view pixels.
    QRect ShownRect() const;
    // The size the pan keeps in range: the back buffer's, as it always was, at fit and
    // at actual size; the picture's on screen at a zoom.
    QSize PannedSize() const;

    // Rebuilds the list of the source folder.
    void ListImages();

    PictureView& Display() { return display_; }
    const PictureView& Display() const { return display_; }
    const BackBuffer& Picture1() const { return picture1_; }

private:
    bool Load(const QString& path);
    void Show(const QString& path);
    QSize FitView() const;
    QSize DrawnCover() const;
    bool DrawsScaled() const;
    bool ShowsEnough() const;
    void DrawZoomed(QImage& view);
    void ShowLargerPicture();
    void ClearPicture();
    bool PrepareLoad(const QString& path);
    void StopAwaiting();
    void EnsureDecoders();
    void StartDecoders();
    void Commit(const QString& path, DecodeOutcome outcome, DecodeFailure failure);
    void OnPictureDecoded(const QString& path);
    void DecodeAhead();
    void ShowNothing();

    ProgramContext& context_;
    MainWindowView& window_;
    BackBuffer picture1_;
    PictureView display_;
    ImagePlugins plugins_;
    PicturePipeline pipeline_;
    // The notice for the current picture when it could not be decoded, or empty text.
    QString unshowable_;
    // The picture being waited for, or empty text.
    QString awaited_;
    QTimer loadingHint_; // says so in the view when the wait is long
    DecoderPool::Settings deadlines_; // only the deadlines and start retries are read
    bool upright_ = true; // whether picture1_ stands as its Exif data says
    int direction_ = 1; // of the last step: where the next pictures are expected
    std::optional<PictureKey> shownKey_; // the file picture1_ was decoded from
    QSize shownCover_; // the view picture1_ was decoded for; empty: its whole size
    std::optional<ListedFolder> listed_; // for the folder OpenPath opens
    ZoomSmoothing smoothing_; // the picture on show below 100 %
};

} // namespace vorn
