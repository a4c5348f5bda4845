/*
 * Chooses the start-up language, trying the exact pack before one of the same primary language,
 * and writes the language actually in use back into the settings.
 */
#include "presentation/program/language_selection.h"

#include <algorithm>
#include <cctype>

#include "presentation/program/app_context.h"

namespace vm {

// The family search runs only when the exact search failed.
bool LoadLanguageOrFamily(CLangInterface& language, int languageId) {
    return language.LoadLanguage(languageId, true) || language.LoadLanguage(languageId, false);
}

std::string SelectLanguage(CSettings& settings, CLangInterface& language, int userLanguage) {
    const int wanted = settings.Language() != 0 ? settings.Language() : userLanguage;
    LoadLanguageOrFamily(language, wanted);
    // When no pack matched this stores 1033, so later starts no longer follow the user's language.
    settings.SetLanguage(language.LanguageId());
    std::string name = language.LanguageName();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

void SelectLanguage(CAppContext& app) {
    app.language.SetProgramDirectory(app.startup.programDirectory);
    app.languageName = SelectLanguage(app.settings, app.language);
    app.languageIds = app.language.ListLanguages();
}

}  // namespace vm
