#pragma once

#include <QString>

namespace vm {

// The language's own name for itself ("Deutsch (Schweiz)") for a Windows
// language identifier (LANGID), for lists of languages; the number itself
// for an identifier the program does not know.
QString NativeLanguageName(int languageId);

}  // namespace vm
