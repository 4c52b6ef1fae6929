#pragma once

#include "DecodeOutcome.h"

#include <QByteArray>
#include <QString>

namespace vorn {

class BackBuffer;
class PngPlugin;

// Decodes one picture file into a buffer, choosing the decoder as the program always
// has: a name ending in "png" goes to the plug-in (and fails without it), anything
// else by its contents (JPEG through libjpeg, the rest through Qt). One decoder
// serves one thread at a time and keeps its file buffer between pictures.
class PictureDecoder {
public:
    explicit PictureDecoder(PngPlugin& png);

    // Where decodes take turns (the plug-in's), the highest `priority` goes first;
    // PngPlugin::kUrgent is the picture the user waits for.
    DecodeOutcome Decode(const QString& path, bool pngPluginPresent, BackBuffer& into,
        const AbandonFlag* abandon = nullptr, int priority = 0);

private:
    DecodeOutcome DecodeFile(const QString& path, BackBuffer& into, const AbandonFlag* abandon);

    PngPlugin& png_;
    // The last file's bytes; the memory is kept for the next picture.
    QByteArray fileBytes_;
};

} // namespace vorn
