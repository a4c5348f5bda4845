#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

// The language of the built-in texts: US English.
inline constexpr int kEnglishLanguageId = 1033;

// The primary language of a language identifier (its low 10 bits): German,
// Swiss German and Austrian German share one.
constexpr int PrimaryLanguage(int languageId) {
    return languageId & 0x3ff;
}

// The language packs beside the program and the one in use.
//
// A pack is "lang/<Name>.ini" in the program directory, an INI document:
//
//   [Language]
//   Id=1031
//   [Texts]
//   201=&Datei
//   1069=Zeile eins\nZeile zwei
//
// "Id" is the decimal language identifier; a pack without one (or with 0) is
// never used. Each key of [Texts] is the number of a built-in text and its
// value the replacement. Values are escaped as in every INI document of the
// program: "\n" is a line break, "\t" a tab, "\r" a carriage return and "\\"
// one backslash; a lone backslash at the end keeps trailing blanks. A
// replacement whose printf placeholders differ from the built-in text's is
// ignored (the English text stays). The pack's name is its file name without
// the extension ("German").
class CLangInterface {
public:
    CLangInterface() = default;
    // `programDirectory` ends in the separator.
    explicit CLangInterface(std::string programDirectory)
        : programDirectory_(std::move(programDirectory)) {}

    void SetProgramDirectory(std::string programDirectory) {
        programDirectory_ = std::move(programDirectory);
    }
    const std::string& ProgramDirectory() const { return programDirectory_; }

    // Goes back to the built-in English, then loads the first pack found (in
    // the order the directory lists them) whose language equals
    // `languageId` (exact) or has the same primary language; its texts
    // replace the built-in ones. False when no pack matched.
    bool LoadLanguage(int languageId, bool exact);
    // Back to the built-in English texts.
    void Unload();

    // 1033, then the language of every usable pack in the order found
    // (a language is listed as often as there are packs for it).
    std::vector<int> ListLanguages() const;

    bool IsLoaded() const { return loaded_; }
    // 1033 while no pack is loaded.
    int LanguageId() const { return languageId_; }
    // The pack's file name without extension; "English" while none is loaded.
    const std::string& LanguageName() const { return languageName_; }

private:
    std::string programDirectory_;
    bool loaded_ = false;
    int languageId_ = kEnglishLanguageId;
    std::string languageName_ = "English";
};

// ListLanguages for the packs in `programDirectory`.
std::vector<int> ListLanguages(const std::string& programDirectory);

// The language identifier of a POSIX locale name such as "de_CH.UTF-8" or
// "fr"; 1033 for "C", "POSIX", empty and unknown names.
int LanguageIdOfLocale(std::string_view locale);

// The POSIX locale name of a language identifier ("de_CH" for 2055), for
// showing the language by its own name (QLocale) and for Qt's own texts;
// "en_US" for unknown identifiers.
std::string LocaleOfLanguageId(int languageId);

// The user's user-interface language: the system's (Windows), else from the
// first set variable of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and
// LANG.
int UserInterfaceLanguage();

}  // namespace vm
