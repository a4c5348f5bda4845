#pragma once

#include <string>

#include "presentation/program/lang_interface.h"
#include "settings/settings.h"

namespace vm {

struct CAppContext;

// The language of the built-in texts: US English.
inline constexpr int kBuiltInLanguageId = kEnglishLanguageId;
inline constexpr char kBuiltInLanguageName[] = "english";

// Loads the pack of exactly `languageId`, else one of the same primary
// language; false when neither exists (English stays).
bool LoadLanguageOrFamily(CLangInterface& language, int languageId);

// Chooses the user-interface language at start-up: the setting "Language"
// when it is not 0, else the user's own language (`userLanguage`). Afterwards
// the setting holds the identifier of the language actually in use. Returns
// that language's lower-case name, the manual's sub-directory below "doc".
std::string SelectLanguage(CSettings& settings, CLangInterface& language,
                           int userLanguage = UserInterfaceLanguage());

// The same for the program: the packs beside the program, the language
// name for the manual and the languages the Options dialog offers.
void SelectLanguage(CAppContext& app);

}  // namespace vm
