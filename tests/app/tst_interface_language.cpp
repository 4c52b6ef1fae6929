/*
 * Checks which interface language is picked from a setting and the user's language list, and what
 * is installed when no English catalogue exists. The first test is a table: its data slot fills
 * rows that Qt Test feeds one at a time to the slot of the same name. The second runs a real
 * install against an empty folder.
 */
#include "app/InterfaceTranslations.h"
#include "core/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;

// Lets Qt's meta-type system carry the enum, which the table's columns and QFETCH rely on.
Q_DECLARE_METATYPE(vorn::InterfaceLanguage)

class InterfaceLanguageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheUsersLanguagesUnlessChosen_data()
    {
        QTest::addColumn<InterfaceLanguage>("choice");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<InterfaceLanguage>("expected");
        const auto automatic = InterfaceLanguage::Automatic;
        const auto ja = InterfaceLanguage::Japanese;
        const auto en = InterfaceLanguage::English;
        QTest::newRow("Japanese") << automatic << QStringList { "ja-JP", "ja-Jpan-JP", "ja" } << ja;
        QTest::newRow("English") << automatic << QStringList { "en-US", "en-Latn-US", "en" } << en;
        QTest::newRow("British English") << automatic << QStringList { "en-GB" } << en;
        // "C" and "POSIX" name no human language and give Japanese, whereas an unsupported
        // language or an empty list gives English.
        QTest::newRow("the C locale") << automatic << QStringList { "C" } << ja;
        QTest::newRow("POSIX") << automatic << QStringList { "POSIX" } << ja;
        QTest::newRow("German alone") << automatic << QStringList { "de-DE", "de" } << en;
        // German is passed over rather than ending the search, so the later "ja" decides.
        QTest::newRow("German, then Japanese") << automatic << QStringList { "de", "ja" } << ja;
        QTest::newRow("nothing known") << automatic << QStringList {} << en;
        QTest::newRow("a language that only starts like one")
            << automatic << QStringList { "jam", "ja" } << ja;
        // An explicit choice wins over the list, even when the list names only the other language.
        QTest::newRow("English chosen in Japan") << en << QStringList { "ja-JP" } << en;
        QTest::newRow("Japanese chosen in C") << ja << QStringList { "en-US" } << ja;
    }
    void followsTheUsersLanguagesUnlessChosen()
    {
        // Names and types here must match the columns added in the data slot, or the fetch fails
        // at run time.
        QFETCH(InterfaceLanguage, choice);
        QFETCH(QStringList, preferred);
        QFETCH(InterfaceLanguage, expected);
        QCOMPARE(ChooseInterfaceLanguage(choice, preferred), expected);
    }

    // Without its English catalogue the program stays in its own language, Qt's
    // dialogs with it, rather than mixing the two.
    void aMissingTranslationLeavesTheProgramInJapanese()
    {
        QTemporaryDir empty;
        InterfaceTranslations translations;
        // The return value is the language actually in effect, so asking for English here yields
        // Japanese.
        QCOMPARE(translations.Install(InterfaceLanguage::English, empty.path()),
            InterfaceLanguage::Japanese);
    }
};

QTEST_GUILESS_MAIN(InterfaceLanguageTest)
#include "tst_interface_language.moc"
