/*
 * For any language but English, sets the default QLocale from the language identifier and installs
 * Qt's qtbase translation from Qt's translations path.
 */
#include "ui/program/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "presentation/program/lang_interface.h"

namespace vm {

void InstallQtTranslation(int languageId) {
    if (languageId == kEnglishLanguageId)
        return;
    const QLocale locale(QString::fromStdString(LocaleOfLanguageId(languageId)));
    QLocale::setDefault(locale);
    // Owned by the application object: it stays installed for the program's
    // life.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // load tries file names derived from the locale; when none loads, the translator is deleted
    // and Qt's texts stay English while the default locale remains set.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace vm
