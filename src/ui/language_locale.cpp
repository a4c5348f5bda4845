/*
 * Maps numeric language identifiers to Qt locales through a fixed table, and builds a name for
 * each language in that language. NativeLanguageName relies on LocaleOfLanguageId: the C locale
 * that an unknown identifier yields is its signal to fall back to the bare number.
 */
#include "ui/language_locale.h"

#include <array>

namespace vm {
namespace {

// One table row: the identifier, and the language and territory that the QLocale is built from.
struct LanguageEntry {
    int id;
    QLocale::Language language;
    QLocale::Territory territory;
};

// Primary languages with the territory of their sub-language.
constexpr std::array kLanguages{
    LanguageEntry{1033, QLocale::English, QLocale::UnitedStates},
    LanguageEntry{2057, QLocale::English, QLocale::UnitedKingdom},
    LanguageEntry{1031, QLocale::German, QLocale::Germany},
    LanguageEntry{2055, QLocale::German, QLocale::Switzerland},
    LanguageEntry{3079, QLocale::German, QLocale::Austria},
    LanguageEntry{1036, QLocale::French, QLocale::France},
    LanguageEntry{1040, QLocale::Italian, QLocale::Italy},
    LanguageEntry{1034, QLocale::Spanish, QLocale::Spain},
    LanguageEntry{3082, QLocale::Spanish, QLocale::Spain},
    LanguageEntry{1043, QLocale::Dutch, QLocale::Netherlands},
    LanguageEntry{1046, QLocale::Portuguese, QLocale::Brazil},
    LanguageEntry{2070, QLocale::Portuguese, QLocale::Portugal},
    LanguageEntry{1045, QLocale::Polish, QLocale::Poland},
    LanguageEntry{1029, QLocale::Czech, QLocale::CzechRepublic},
    LanguageEntry{1030, QLocale::Danish, QLocale::Denmark},
    LanguageEntry{1053, QLocale::Swedish, QLocale::Sweden},
    LanguageEntry{1044, QLocale::NorwegianBokmal, QLocale::Norway},
    LanguageEntry{1035, QLocale::Finnish, QLocale::Finland},
    LanguageEntry{1049, QLocale::Russian, QLocale::Russia},
    LanguageEntry{1038, QLocale::Hungarian, QLocale::Hungary},
    LanguageEntry{1055, QLocale::Turkish, QLocale::Turkey},
    LanguageEntry{1041, QLocale::Japanese, QLocale::Japan},
    LanguageEntry{2052, QLocale::Chinese, QLocale::China},
};

}  // namespace

QLocale LocaleOfLanguageId(int languageId) {
    // A linear search over the table in which the first matching row wins; an identifier with no
    // row falls through to the C locale.
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.id == languageId)
            return QLocale(entry.language, entry.territory);
    }
    return QLocale::c();
}

QString NativeLanguageName(int languageId) {
    const QLocale locale = LocaleOfLanguageId(languageId);
    // An unknown identifier, say 9999, is shown as the text "9999".
    if (locale.language() == QLocale::C)
        return QString::number(languageId);
    // The language's own name without a country ("Deutsch", not "Schweizer
    // Hochdeutsch"); English is named plainly, as its texts are built in.
    const QLocale plain(locale.language());
    // QLocale(language) takes the language's default territory, so the two locales differ only by
    // territory. 1033 matches the default territory of English and stays "English", while 2057
    // differs from it and gets its territory name appended in parentheses.
    QString name = locale.language() == QLocale::English ? QStringLiteral("English")
                                                         : plain.nativeLanguageName();
    // A country other than the language's first one is named after it.
    if (plain.territory() != locale.territory())
        name += QStringLiteral(" (%1)").arg(locale.nativeTerritoryName());
    return name;
}

}  // namespace vm
