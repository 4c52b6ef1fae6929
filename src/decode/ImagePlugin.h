#pragma once

#include "DecodeOutcome.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace vorn {

class BackBuffer;

// One image plug-in (dll/*.spi), loaded the first time it is asked something and kept
// until the process ends. A file that is not a loadable library, or that lacks the
// GetPicture entry point, makes every picture it was to decode fail; nothing crashes.
class ImagePlugin {
public:
    // `extensions` are the endings of the names it reads, in lower case (".png").
    explicit ImagePlugin(QString libraryPath, QStringList extensions = { QStringLiteral(".png") });
    ~ImagePlugin();
    ImagePlugin(const ImagePlugin&) = delete;
    ImagePlugin& operator=(const ImagePlugin&) = delete;

    const QStringList& Extensions() const { return extensions_; }
    const QString& LibraryPath() const { return libraryPath_; }

    // Whether the name ends in one of the extensions.
    bool ReadsName(const QString& path) const;
    // Whether the plug-in reads the file named `path`, whose first bytes are `head`
    // (spi::kHeadBytes of them): its name must end in one of the extensions, and the
    // plug-in must say yes. One without IsSupported is taken at its name's word.
    bool Reads(const QString& path, const QByteArray& head);

    // Decodes the picture at `path` into the buffer. 0 on success, otherwise the plug-in's
    // result, or a non-zero code of our own when the plug-in cannot be used or its
    // bitmap cannot be read. Calls from several threads take turns. An `abandon` flag
    // that is set stops the decode between rows with kAbandoned. When `orientation` is
    // given, it receives the Exif orientation the plug-in gives for the picture (1 when
    // it gives none).
    int LoadPicture(const QString& path, BackBuffer& buffer, const AbandonFlag* abandon = nullptr,
        int* orientation = nullptr);

    // Loads the library now rather than at the first question (the decoder helper
    // loads every plug-in before it confines itself). False when it cannot be used.
    bool Load() { return EnsureLoaded(); }

    static constexpr int kAbandoned = -103;

private:
    bool EnsureLoaded();

    QString libraryPath_;
    QStringList extensions_;
    std::mutex mutex_; // one decode at a time
    std::once_flag loaded_;
    void* library_ = nullptr;
    void* getPicture_ = nullptr;
    void* isSupported_ = nullptr;
    void* getOrientation_ = nullptr;
};

} // namespace vorn
