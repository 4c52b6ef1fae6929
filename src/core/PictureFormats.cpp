#include "PictureFormats.h"

#include <QFile>

#include <cstring>

namespace vorn {

PictureFormats::PictureFormats(QStringList pluginExtensions)
    : pluginExtensions_(std::move(pluginExtensions))
{
    for (QString& extension : pluginExtensions_)
        extension = extension.toLower();
    for (const QString& extension : pluginExtensions_)
        if (!extensions_.contains(extension))
            extensions_ << extension;
    asciiExtensions_ = Ascii(extensions_);
}

const QStringList& PictureFormats::BuiltInExtensions()
{
    static const QStringList extensions { QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral(".jpe"), QStringLiteral(".jfif"), QStringLiteral(".bmp"),
        QStringLiteral(".gif") };
    return extensions;
}

QList<QByteArray> PictureFormats::Ascii(const QStringList& extensions)
{
    QList<QByteArray> ascii;
    for (const QString& extension : extensions)
        ascii << extension.toLatin1();
    return ascii;
}

bool PictureFormats::Matches(const QString& name) const
{
    for (const QString& extension : extensions_)
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return true;
    return false;
}

bool PictureFormats::MatchesBytes(const char* name, std::size_t length) const
{
    // Listing a large folder tests every name: plain ASCII endings are compared on the
    // bytes, without making a string.
    for (const QByteArray& extension : asciiExtensions_) {
        const auto size = std::size_t(extension.size());
        if (length < size)
            continue;
        const char* ending = name + length - size;
        bool same = true;
        for (std::size_t i = 0; i < size && same; ++i) {
            char c = ending[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            same = c == extension[qsizetype(i)];
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace vorn
