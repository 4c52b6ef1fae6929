#include "InterfaceLanguage.h"

namespace vorn {

namespace {

bool IsLanguage(const QString& tag, QLatin1StringView language)
{
    return tag.compare(language, Qt::CaseInsensitive) == 0
        || (tag.startsWith(language, Qt::CaseInsensitive) && tag.size() > language.size()
            && (tag.at(language.size()) == u'-' || tag.at(language.size()) == u'_'));
}

} // namespace

InterfaceLanguage ChooseInterfaceLanguage(InterfaceLanguage choice, const QStringList& preferred)
{
    if (choice == InterfaceLanguage::Japanese || choice == InterfaceLanguage::English)
        return choice;
    for (const QString& tag : preferred) {
        if (tag == u"C" || tag == u"POSIX" || IsLanguage(tag, QLatin1StringView("ja")))
            return InterfaceLanguage::Japanese;
        if (IsLanguage(tag, QLatin1StringView("en")))
            return InterfaceLanguage::English;
    }
    return InterfaceLanguage::English;
}

} // namespace vorn
