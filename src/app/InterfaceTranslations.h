#pragma once

#include "core/InterfaceLanguage.h"

#include <QString>
#include <QTranslator>

namespace vorn {

// Puts the interface into its language for the whole run: the program's own texts,
// written in Japanese, through its English translation when English is chosen, and
// Qt's own dialogs and menus in Japanese when Japanese is. Lives as long as the
// application, which holds on to the translators it installs.
class InterfaceTranslations {
public:
    // The folders where the program's translations may be, in the order they are
    // tried: beside the program (as it is built) and under the installation's share/.
    static QStringList Folders(const QString& programFolder);

    // Installs the translations for `language` (never Automatic) into the application,
    // which must exist. Returns the language the interface is in: Japanese when the
    // English translation cannot be found, rather than English menus in a Japanese
    // program.
    InterfaceLanguage Install(InterfaceLanguage language, const QString& programFolder);

private:
    QTranslator program_;
    QTranslator qt_;
};

} // namespace vorn
