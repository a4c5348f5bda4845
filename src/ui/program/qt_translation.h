#pragma once

namespace vm {

// Makes the texts Qt itself shows (the buttons and labels of the file and
// folder dialogs, the context menus of edit fields, the names of months and
// days) speak the language in use: Qt's own translation for that language,
// when the system has it, and the matching default QLocale. Nothing happens
// for English. Call it once, after the language pack is chosen.
void InstallQtTranslation(int languageId);

}  // namespace vm
