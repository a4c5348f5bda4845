#include "app/language_selection.h"

namespace vm {

std::string SelectLanguage(CSettings& settings) {
    // Language packs are loaded here once they exist: the pack of exactly the
    // wanted language (the setting, or the user's locale when it is 0), else
    // one of the same primary language, replacing the built-in texts. Until
    // then the built-in English texts are the language in use.
    settings.SetLanguage(kBuiltInLanguageId);
    return kBuiltInLanguageName;
}

}  // namespace vm
