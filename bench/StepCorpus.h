#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The pictures the step benchmark sorts through, made once and kept in a cache folder
// between runs: camera-sized JPEGs with photo-like detail, a few large PNG, GIF and
// BMP files, 12-megapixel HEIC files (where heif-enc is installed), and on request one
// picture as large as the program decodes.
struct StepCorpus {
    QString Folder; // ends in '/'
    QStringList Jpegs; // file names, in the order the program lists them
    QStringList Others; // PNG, GIF and BMP names, likewise
    QStringList Heics; // empty without heif-enc

    // Makes what is missing of the corpus under `folder` (a few seconds the first
    // time); false when a file could not be written.
    bool Make(const QString& folder);

    // A 12000 x 12000 PNG of 16-bit RGBA samples stored without compression: a file of
    // 1.07 GiB, 144 megapixels (549 MiB at four bytes a pixel), just within the
    // program's picture limit. Made once (about a minute); its name, or empty.
    QString MakeLarge();
};

// A photo-like picture (value noise at several scales, with grain) as 8-bit RGB rows,
// and the same written as a PNG, for the other benchmarks' pictures.
std::vector<unsigned char> Scene(int width, int height, int seed);
bool WriteScenePng(const QString& path, int width, int height, int seed);
