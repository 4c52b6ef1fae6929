/*
 * Builds small DNG files with libtiff, tag by tag, so that raw loading can be tested without a
 * camera's file. One libtiff handle carries the current directory: tags are set first, then the
 * scanlines go out, then TIFFWriteDirectory closes that directory and starts an empty one.
 * Camera-wide tags go into the first directory in either layout. Without a preview that directory
 * also holds the mosaic; with one it holds the preview, and the mosaic follows in a sub-directory.
 */
#include "TestDng.h"

#include <QFile>
#include <QImage>

#include <tiffio.h>
#include <vector>

namespace vorn::test {

namespace {

// The sensor's data: a Bayer mosaic (red, green / green, blue) of a flat mid grey.
void WriteRawDirectory(TIFF* tiff, int width, int height, int subfileType)
{
    // Fills the current directory only; the caller must still end it with TIFFWriteDirectory.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subfileType);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    const std::uint16_t repeat[2] = { 2, 2 };
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    // Colour indexes row by row: 0 is red, 1 green, 2 blue.
    const std::uint8_t pattern[4] = { 0, 1, 1, 2 };
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    const std::uint32_t white = 65535;
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
    // Every photosite gets 20000 of a white level of 65535, about 31 percent in linear light.
    std::vector<std::uint16_t> row(std::size_t(width), 20000);
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
}

} // namespace

bool WriteTestDng(const QString& path, const QImage* preview, int orientation, bool jpegPreview)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr)
        return false;
    const std::uint8_t version[4] = { 1, 4, 0, 0 };
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Vorn");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test");
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Vorn Test");
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    const float matrix[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
    // Equal neutral values mean no channel is scaled against another, so the even mosaic has no
    // colour cast.
    const float neutral[3] = { 1, 1, 1 };
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    if (preview == nullptr) {
        WriteRawDirectory(tiff, 128, 96, 0);
        TIFFWriteDirectory(tiff);
        TIFFClose(tiff);
        return true;
    }
    // The first directory is the camera's preview, the sensor's data a sub-directory.
    const QImage rgb = preview->convertToFormat(QImage::Format_RGB888);
    // A placeholder offset: libtiff writes the next directory as the sub-directory this tag
    // announces and fills in its real position then.
    std::uint64_t subDirectory = 0;
    TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, &subDirectory);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (jpegPreview) {
        // One strip with its own tables: a whole JPEG file inside the DNG.
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // This pseudo-tag belongs to the JPEG codec, so the compression must be set first. It lets
        // the rows go in as RGB while the codec stores YCbCr.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
        TIFFSetField(tiff, TIFFTAG_JPEGTABLESMODE, 0);
    } else {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // One strip spans the whole preview, which keeps the JPEG in a single stream.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), std::uint32_t(y), 0);
    TIFFWriteDirectory(tiff);
    WriteRawDirectory(tiff, 128, 96, 0);
    TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return true;
}

} // namespace vorn::test
