#include "ui/program/language_locale.h"

#include <QLocale>

#include "presentation/program/lang_interface.h"

namespace vm {
namespace {

constexpr int kPrimaryLanguageMask = 0x3ff;
constexpr int kPrimaryEnglish = 0x09;

}  // namespace

QString NativeLanguageName(int languageId) {
    const QLocale locale(QString::fromStdString(LocaleOfLanguageId(languageId)));
    // Unknown identifiers come back as US English.
    if (locale.language() == QLocale::English &&
        (languageId & kPrimaryLanguageMask) != kPrimaryEnglish)
        return QString::number(languageId);
    // The language's own name without a country ("Deutsch", not "Schweizer
    // Hochdeutsch"); English is named plainly, as its texts are built in.
    const QLocale plain(locale.language());
    QString name = locale.language() == QLocale::English ? QStringLiteral("English")
                                                         : plain.nativeLanguageName();
    // A country other than the language's first one is named after it.
    if (plain.territory() != locale.territory())
        name += QStringLiteral(" (%1)").arg(locale.nativeTerritoryName());
    return name;
}

}  // namespace vm
