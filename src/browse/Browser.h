#pragma once

#include "BackBuffer.h"
#include "JpegDecoder.h"
#include "PictureView.h"
#include "PngPlugin.h"

#include <QByteArray>
#include <QString>

namespace vorn {

class MainWindowView;
struct ProgramContext;

// Opens source folders and pictures, decodes the current picture into the back buffer
// and draws it into the view.
class Browser {
public:
    Browser(ProgramContext& context, MainWindowView& window);

    // Makes `folder` the source folder and shows its first picture, or an empty view.
    void OpenSourceFolder(const QString& folder);

    // Opens the folder of the picture at `path` with that picture current. A file that
    // is not a picture by name is ignored, and what was open stays.
    void OpenImageFile(const QString& path);

    // Opens a folder as the source folder, or a picture with its folder, and draws.
    void OpenPath(const QString& path);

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

    // Decodes a PNG through the plug-in; 0 on success.
    int LoadPng(const QString& path);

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
    bool DecodeFile(const QString& path);
    void ShowNothing();

    ProgramContext& context_;
    MainWindowView& window_;
    BackBuffer picture1_;
    PictureView display_;
    JpegDecoder jpeg_;
    PngPlugin png_;
    // The notice for the current picture when it could not be decoded, or empty text.
    QString unshowable_;
    // The last file's bytes; the memory is kept for the next picture.
    QByteArray fileBytes_;
};

} // namespace vorn
