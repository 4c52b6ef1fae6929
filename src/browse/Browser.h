#pragma once

#include "decode/BackBuffer.h"
#include "FolderListing.h"
#include "decode/ImagePlugins.h"
#include "PicturePipeline.h"
#include "PictureView.h"

#include <QString>
#include <QStringList>

namespace vorn {

class MainWindowView;
struct ProgramContext;

// Opens source folders and pictures, brings the current picture into the back buffer
// (decoded ahead by the pipeline where it could be) and draws it into the view.
class Browser {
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

    // Takes the current picture out of the list and loads the one that takes its place.
    void RemoveCurrentImage();

    // After the current picture was moved away or deleted: takes it out of the list,
    // and shows the one that takes its place, or an empty view when none is left.
    void TakeOutCurrentImage();

    // Decodes the picture at `path` into the back buffer and draws it. Empty text, or
    // a path where nothing is, clears the back buffer and the view. A picture that
    // cannot be decoded leaves PictureLoaded false, and the view says so with the
    // file's name until another picture is drawn.
    void LoadImage(const QString& path);

    // Shows the picture at `path` after a step in `direction` (+1 on, -1 back). A
    // picture decoded ahead is drawn at once, like LoadImage; one that is not yet is
    // decoded before anything else while the view stays empty, and drawn when it is
    // ready, unless another picture has been asked for meanwhile. The caller decides
    // PictureLoaded.
    void ShowImage(const QString& path, int direction);

    // True while the picture ShowImage asked for is still being decoded.
    bool IsWaitingForPicture() const { return !awaited_.isEmpty(); }

    // Waits for that picture and draws it (tests and benchmarks).
    void FinishWaiting();

    // The program is about to move, delete or overwrite the file at `path`, or just
    // did: a picture decoded ahead from it is dropped. Any thread.
    void ForgetFile(const QString& path) { pipeline_.Forget(path); }

    PicturePipeline& Pipeline() { return pipeline_; }

    // Tries and loads the plug-ins of the program's dll/ folder (see ImagePlugins),
    // and makes the names they read pictures. Returns a line per plug-in left out.
    // `checker` is the helper that tries them, beside the program unless named.
    QStringList LoadPlugins(const QString& checker = {});
    const ImagePlugins& Plugins() const { return plugins_; }

    // Decodes a picture through the plug-in that reads it; 0 on success.
    int LoadPicture(const QString& path);

    // Draws the back buffer into the view: fitted or at actual size, as the display
    // mode says. Mode 0 clears the view first. While the current picture is one that
    // could not be decoded, every draw shows the notice instead.
    void DrawPicture(int mode);

    // Rebuilds the list of the source folder.
    void ListImages();

    PictureView& Display() { return display_; }
    const PictureView& Display() const { return display_; }
    const BackBuffer& Picture1() const { return picture1_; }

private:
    bool Load(const QString& path);
    void ClearPicture();
    bool PrepareLoad(const QString& path);
    void Commit(const QString& path, DecodeOutcome outcome);
    void OnPictureDecoded(const QString& path);
    void ShowAwaited(const QString& path, DecodeOutcome outcome);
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
    // The picture ShowImage waits for, or empty text.
    QString awaited_;
    int direction_ = 1; // of the last step: where the next pictures are expected
    std::optional<PictureKey> shownKey_; // the file picture1_ was decoded from
    std::optional<ListedFolder> listed_; // for the folder OpenPath opens
};

} // namespace vorn
