#pragma once

#include <QString>

namespace vorn {

// Captions carry their access key the Japanese way, "登録(&R)". Screen readers should
// hear the caption alone, so a field named after its label drops the key.
inline QString WithoutAccessKey(const QString& caption)
{
    QString text = caption;
    const qsizetype key = text.indexOf(QStringLiteral("(&"));
    if (key >= 0 && key + 3 < text.size() && text[key + 3] == u')')
        text.remove(key, 4);
    text.remove(u'&');
    return text;
}

} // namespace vorn
