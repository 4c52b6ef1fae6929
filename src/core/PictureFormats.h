#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// Which names are pictures: those ending in an extension of the built-in decoders
// (JPEG, BMP, GIF) or of a loaded plug-in, whatever the case of their letters.
class PictureFormats {
public:
    // The built-in ones alone.
    PictureFormats() = default;
    // The built-in ones and the plug-ins' (".png"), in lower case.
    explicit PictureFormats(QStringList pluginExtensions);

    static const QStringList& BuiltInExtensions();

    bool Matches(const QString& name) const;
    // The same test on a name's bytes as the file system holds them (the extensions
    // are ASCII, so the bytes decide alone).
    bool MatchesBytes(const char* name, std::size_t length) const;

    // All extensions: the built-in ones first.
    const QStringList& Extensions() const { return extensions_; }
    const QStringList& PluginExtensions() const { return pluginExtensions_; }

    bool operator==(const PictureFormats&) const = default;

private:
    QStringList pluginExtensions_;
    QStringList extensions_ = BuiltInExtensions();
    QList<QByteArray> asciiExtensions_ = Ascii(extensions_);

    static QList<QByteArray> Ascii(const QStringList& extensions);
};

} // namespace vorn
