/*
 * Finds the language packs in the "lang" directory beside the program and reads each as an INI
 * document, after cutting off any byte-order mark. From each pack it takes the language identifier
 * and the numbered replacement texts. LoadLanguage hands the first matching pack's texts to
 * SetTextOverrides and records its identifier and file name. Unload clears them again, and every
 * load starts with it. The rest maps POSIX locale names to language identifiers and back through
 * one fixed table, and finds the user's interface language from the system or the locale
 * variables.
 */
#include "presentation/program/lang_interface.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "base/ini_file.h"
#include "base/string_table.h"
#include "base/utf8_file.h"
#include "platform/file_system.h"
#include "platform/ui_language.h"

namespace vm {
namespace {

// Appended directly to the program directory, which ends in its separator, so "/opt/vm/" gives
// "/opt/vm/lang/".
constexpr std::string_view kLangDirectory = "lang/";
constexpr std::string_view kPackExtension = ".ini";
constexpr char kLanguageSection[] = "Language";
constexpr char kTextsSection[] = "Texts";

struct PackFile {
    std::string path;
    std::string name;  // file name without extension
};

// The "*.ini" files of "lang/" in the order the directory lists them.
std::vector<PackFile> FindPacks(const std::string& programDirectory) {
    std::vector<PackFile> packs;
    const std::string directory = programDirectory + std::string(kLangDirectory);
    CDirectoryHandle dir;
    // A directory that does not open yields no packs, so only the built-in English is offered.
    if (dir.Open(directory) != 0)
        return packs;
    dir.ListNames([&](std::string_view name) {
        // The name must be longer than the extension, so a file named just ".ini" is skipped, and
        // the test is case-sensitive; "German.ini" gives the name "German".
        if (name.size() > kPackExtension.size() && name.ends_with(kPackExtension))
            packs.push_back({directory + std::string(name),
                             std::string(name.substr(0, name.size() - kPackExtension.size()))});
        return true;
    });
    return packs;
}

// Reads a pack. Packs are UTF-8 whatever the user's locale, with or without
// a byte-order mark (UTF-16 with its mark is read too).
bool LoadPack(const std::string& path, CIniFile& pack) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const auto size = std::filesystem::file_size(path, error);
    // Files over the document size limit are rejected before any byte is read.
    if (error || size > static_cast<std::uintmax_t>(CUTF8File::kMaxDocumentSize))
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return false;
    // Without a mark the bytes count as UTF-8; the first mark that matches decides the encoding
    // and is cut off before decoding.
    int encoding = CUTF8File::kUtf8;
    for (const int marked :
         {CUTF8File::kUtf8, CUTF8File::kUtf16BigEndian, CUTF8File::kUtf16LittleEndian}) {
        const std::string_view mark = CUTF8File::Mark(marked);
        // An encoding with an empty mark must not match, since every text starts with an empty
        // string.
        if (!mark.empty() && std::string_view(bytes).starts_with(mark)) {
            encoding = marked;
            bytes.erase(0, mark.size());
            break;
        }
    }
    pack.Parse(CUTF8File::Decode(bytes, encoding));
    return true;
}

// The pack's language; 0 when it cannot be read or declares none.
int PackLanguage(const CIniFile& pack) {
    // A missing Id gives the default 0, which both LoadLanguage and ListLanguages skip.
    return pack.GetInt(kLanguageSection, "Id", 0);
}

std::optional<int> TextNumber(std::string_view key) {
    // The whole key must be a number: "201" gives 201, while "201a", " 201" and an empty key give
    // none, because from_chars stops early or fails.
    int number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return number;
}

std::map<int, std::string> PackTexts(const CIniFile& pack) {
    std::map<int, std::string> texts;
    const CIniFile::KeyTable* keys = pack.Sections().Find(kTextsSection);
    if (keys == nullptr)
        return texts;
    // Keys that are not numbers are ignored; when two keys give one number, such as "7" and "07",
    // the later one in the table's order wins.
    for (const auto& [key, value] : *keys) {
        if (const auto number = TextNumber(key))
            texts[*number] = CIniFile::Unescape(value);
    }
    return texts;
}

}  // namespace

void CLangInterface::Unload() {
    // Overrides are cleared only when a pack set them, so unloading while English is in use leaves
    // the text table untouched.
    if (loaded_)
        SetTextOverrides({});
    loaded_ = false;
    languageId_ = kEnglishLanguageId;
    languageName_ = "English";
}

bool CLangInterface::LoadLanguage(int languageId, bool exact) {
    // Unloading first means a load that finds nothing leaves the built-in English, not the pack
    // used before.
    Unload();
    for (const PackFile& file : FindPacks(programDirectory_)) {
        CIniFile pack;
        if (!LoadPack(file.path, pack))
            continue;
        const int packLanguage = PackLanguage(pack);
        if (packLanguage == 0)
            continue;
        // Example: asking for 2055 non-exactly accepts a 1031 pack, since 2055 & 0x3ff and 1031 &
        // 0x3ff both give 7.
        const bool matches = exact ? packLanguage == languageId
                                   : PrimaryLanguage(packLanguage) == PrimaryLanguage(languageId);
        if (!matches)
            continue;
        SetTextOverrides(PackTexts(pack));
        loaded_ = true;
        languageId_ = packLanguage;
        languageName_ = file.name;
        return true;
    }
    return false;
}

std::vector<int> CLangInterface::ListLanguages() const {
    return vm::ListLanguages(programDirectory_);
}

std::vector<int> ListLanguages(const std::string& programDirectory) {
    // 1033 comes first even when there are no packs, and a pack declaring 1033 adds it a second
    // time.
    std::vector<int> languages{kEnglishLanguageId};
    for (const PackFile& file : FindPacks(programDirectory)) {
        CIniFile pack;
        if (!LoadPack(file.path, pack))
            continue;
        if (const int language = PackLanguage(pack); language != 0)
            languages.push_back(language);
    }
    return languages;
}

namespace {

struct LocaleLanguage {
    std::string_view locale;  // "de_CH", or a language alone ("de")
    int languageId;
};

// Common locales; a language alone stands for its main country.
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"ar", 1025},    {"ar_SA", 1025}, {"bg", 1026},    {"bg_BG", 1026},  {"ca", 1027},
    {"ca_ES", 1027}, {"cs", 1029},    {"cs_CZ", 1029}, {"da", 1030},     {"da_DK", 1030},
    {"de", 1031},    {"de_AT", 3079}, {"de_CH", 2055}, {"de_DE", 1031},  {"de_LI", 5127},
    {"de_LU", 4103}, {"el", 1032},    {"el_GR", 1032}, {"en", 1033},     {"en_AU", 3081},
    {"en_CA", 4105}, {"en_GB", 2057}, {"en_IE", 6153}, {"en_IN", 16393}, {"en_NZ", 5129},
    {"en_US", 1033}, {"en_ZA", 7177}, {"es", 3082},    {"es_AR", 11274}, {"es_ES", 3082},
    {"es_MX", 2058}, {"et", 1061},    {"et_EE", 1061}, {"fi", 1035},     {"fi_FI", 1035},
    {"fr", 1036},    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},  {"fr_FR", 1036},
    {"fr_LU", 5132}, {"he", 1037},    {"he_IL", 1037}, {"hr", 1050},     {"hr_HR", 1050},
    {"hu", 1038},    {"hu_HU", 1038}, {"it", 1040},    {"it_CH", 2064},  {"it_IT", 1040},
    {"ja", 1041},    {"ja_JP", 1041}, {"ko", 1042},    {"ko_KR", 1042},  {"lt", 1063},
    {"lt_LT", 1063}, {"lv", 1062},    {"lv_LV", 1062}, {"nb", 1044},     {"nb_NO", 1044},
    {"nl", 1043},    {"nl_BE", 2067}, {"nl_NL", 1043}, {"nn", 2068},     {"nn_NO", 2068},
    {"no", 1044},    {"pl", 1045},    {"pl_PL", 1045}, {"pt", 2070},     {"pt_BR", 1046},
    {"pt_PT", 2070}, {"ro", 1048},    {"ro_RO", 1048}, {"ru", 1049},     {"ru_RU", 1049},
    {"sk", 1051},    {"sk_SK", 1051}, {"sl", 1060},    {"sl_SI", 1060},  {"sv", 1053},
    {"sv_FI", 2077}, {"sv_SE", 1053}, {"tr", 1055},    {"tr_TR", 1055},  {"uk", 1058},
    {"uk_UA", 1058}, {"zh", 2052},    {"zh_CN", 2052}, {"zh_HK", 3076},  {"zh_TW", 1028},
};

// Exact, case-sensitive comparison, so callers pass the language in lower case and the territory
// in upper case.
std::optional<int> LookUpLocale(std::string_view locale) {
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (entry.locale == locale)
            return entry.languageId;
    }
    return std::nullopt;
}

}  // namespace

int LanguageIdOfLocale(std::string_view locale) {
    // "de_CH.UTF-8@euro" → "de_CH"
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Both "de_CH" and "de-CH" split here; without a separator the whole name is the language.
    const size_t separator = locale.find_first_of("_-");
    std::string language(locale.substr(0, separator));
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (separator != std::string_view::npos) {
        std::string territory(locale.substr(separator + 1));
        std::transform(territory.begin(), territory.end(), territory.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // Example: "DE-ch.UTF-8" becomes "de" and "CH", and "de_CH" is found; "de_XX" finds no
        // pair and falls back to "de".
        if (const auto id = LookUpLocale(language + "_" + territory))
            return *id;
    }
    // Names outside the table, such as "c" from "C" or an empty name, give 1033.
    return LookUpLocale(language).value_or(kEnglishLanguageId);
}

std::string LocaleOfLanguageId(int languageId) {
    const LocaleLanguage* languageOnly = nullptr;
    // An entry with a territory is returned at once, and a language-only entry is kept as the
    // fallback: for 1044 "nb" comes first, but "nb_NO" is returned.
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (entry.languageId != languageId)
            continue;
        if (entry.locale.find('_') != std::string_view::npos)
            return std::string(entry.locale);
        languageOnly = &entry;
    }
    return languageOnly != nullptr ? std::string(languageOnly->locale) : "en_US";
}

int UserInterfaceLanguage() {
    if (const std::optional<int> system = SystemUiLanguageId())
        return *system;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        std::string_view locale = value;
        // LANGUAGE is a priority list "de_CH:de:en".
        locale = locale.substr(0, locale.find(':'));
        // A value beginning with ':' leaves an empty first entry, and the search goes on with the
        // next variable.
        if (!locale.empty())
            return LanguageIdOfLocale(locale);
    }
    return kEnglishLanguageId;
}

}  // namespace vm
