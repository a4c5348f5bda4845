#pragma once

#include <QLocale>
#include <QString>

namespace vm {

// The locale of a Windows language identifier (LANGID) as the settings and
// the language packs store it: 1033 English (United States), 1031 German,
// 2055 Swiss German … An unknown identifier gives the C locale.
QLocale LocaleOfLanguageId(int languageId);

// The language's own name for itself ("Deutsch (Schweiz)"), for lists of
// languages.
QString NativeLanguageName(int languageId);

}  // namespace vm
