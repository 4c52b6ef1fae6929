#pragma once

#include "DecodeOutcome.h"

#include <QByteArray>
#include <QString>

namespace vorn {

class BackBuffer;
class ImagePlugins;

// Decodes one picture file into a buffer, choosing the decoder as the program always
// has: a name with a built-in extension by its contents (JPEG through libjpeg, the
// rest through Qt), any other by the plug-in that reads it (and fails without one). One decoder
// serves one thread at a time and keeps its file buffer between pictures.
class PictureDecoder {
public:
    explicit PictureDecoder(const ImagePlugins& plugins);

    // Where decodes take turns (the plug-in's), the highest `priority` goes first;
    // ImagePlugin::kUrgent is the picture the user waits for.
    DecodeOutcome Decode(const QString& path, BackBuffer& into,
        const AbandonFlag* abandon = nullptr, int priority = 0);

    // Whether pictures are turned upright as their Exif data says; set before Decode.
    void SetUpright(bool upright) { upright_ = upright; }

private:
    DecodeOutcome DecodeFile(const QString& path, BackBuffer& into, const AbandonFlag* abandon);

    const ImagePlugins& plugins_;
    bool upright_ = true;
    // The last file's bytes; the memory is kept for the next picture.
    QByteArray fileBytes_;
};

} // namespace vorn
