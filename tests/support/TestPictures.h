#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>

namespace vorn::test {

// A PNG written with libpng in any colour type and bit depth, with samples that vary
// across the picture (and alpha from fully transparent to opaque). `transparency`
// adds a tRNS chunk to gray, RGB and palette pictures.
struct PngRecipe {
    int colorType = 2; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    bool transparency = false;
    int width = 19;
    int height = 7;
};
bool WriteTestPng(const QString& path, const PngRecipe& recipe);

// A 1 x 1 GIF whose one pixel is pure red.
QByteArray RedPixelGif();

// A black 1-bit grey PNG of any size: a few kilobytes that declare a huge picture.
bool WriteBlankPng(const QString& path, int width, int height);

// A CMYK JPEG of one colour (ink amounts 0 to 255 each), as print workflows make them.
QByteArray CmykJpeg(int width, int height, const std::array<unsigned char, 4>& ink);

// Encodes an image in a format Qt writes (jpg, bmp, png).
QByteArray Encode(const QImage& image, const char* format, int quality = 100);

// A picture with a gradient and some edges, in RGB32.
QImage Gradient(int width, int height);

// A JPEG with an Exif block (big-endian) holding its orientation and, in its second
// directory, a small JPEG as a camera stores its thumbnail.
QByteArray WithExifThumbnail(
    const QByteArray& jpeg, const QByteArray& thumbnail, int orientation = 1);

// What the program shows for a picture Qt reads: transparency laid over the neutral
// grey, in RGB32.
QImage FlattenedLikeTheProgram(const QImage& image);

// The largest difference of any colour channel between two RGB32 images of one size,
// or 256 when their sizes differ.
int LargestChannelDifference(const QImage& a, const QImage& b);

} // namespace vorn::test
