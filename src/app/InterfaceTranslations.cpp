#include "InterfaceTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vorn {

QStringList InterfaceTranslations::Folders(const QString& programFolder)
{
    // Installed, the program is <prefix>/lib/vorn/vorn.
    return { programFolder + QStringLiteral("/translations"),
        programFolder + QStringLiteral("/../../share/vorn/translations") };
}

InterfaceLanguage InterfaceTranslations::Install(
    InterfaceLanguage language, const QString& programFolder)
{
    if (language == InterfaceLanguage::English) {
        for (const QString& folder : Folders(programFolder)) {
            if (program_.load(QStringLiteral("vorn_en"), folder)) {
                QCoreApplication::installTranslator(&program_);
                // Qt's own texts are English already.
                return InterfaceLanguage::English;
            }
        }
    }
    if (qt_.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_);
    return InterfaceLanguage::Japanese;
}

} // namespace vorn
