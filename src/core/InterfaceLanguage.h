#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// The language the program speaks to its user, as the option dialog sets it: its own
// Japanese, English, or the first of the user's languages it has.
enum class InterfaceLanguage {
    Automatic = 0,
    Japanese = 1,
    English = 2,
};

// The interface language for `choice`, given the user's languages in the order they
// prefer them (as QLocale::uiLanguages() gives them: "ja-JP", "en", "C" ...): never
// Automatic. Automatic takes the first of them the program has a translation for,
// Japanese under the C and POSIX locales (its own language), and English when none
// is had.
InterfaceLanguage ChooseInterfaceLanguage(InterfaceLanguage choice, const QStringList& preferred);

} // namespace vorn
