#pragma once

#include <string>

#include "job/settings.h"

namespace vm {

// The language of the built-in texts: US English.
inline constexpr int kBuiltInLanguageId = 1033;
inline constexpr char kBuiltInLanguageName[] = "english";

// Chooses the user-interface language at start-up: the setting "Language"
// when it is not 0, else the user's own language. Afterwards the setting
// holds the identifier of the language actually in use. Returns that
// language's lower-case name, the manual's sub-directory below "doc".
std::string SelectLanguage(CSettings& settings);

}  // namespace vm
