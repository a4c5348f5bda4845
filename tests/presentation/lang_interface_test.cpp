/*
 * Tests how CLangInterface finds, lists and loads language packs from a program directory's lang
 * folder. It also tests the helpers that turn locales and environment variables into language ids
 * and pick the start-up language. The fixture writes packs with their own ids, one led by a
 * byte-order mark, one declaring id 0, one without a Language section, and a file that is not a
 * pack; it also records the English program name first. Listing order of a directory is
 * unspecified, so tests that depend on it read the order with NamesInDirectoryOrder. ScopedEnv
 * changes environment variables and puts them back when it goes out of scope.
 */
#include "presentation/program/lang_interface.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/string_table.h"
#include "presentation/program/language_selection.h"
#include "support/apps_scoped_env.h"
#include "support/native_path.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// The number of a built-in text with at least one printf placeholder.
int FormattedTextNumber() {
    // Returns the first built-in text whose placeholder signature is not empty, or 0 when there is
    // none, which the caller's ASSERT_NE catches.
    for (const TextEntry& entry : BuiltInTexts()) {
        if (!PlaceholderSignature(entry.text).empty())
            return entry.id;
    }
    return 0;
}

// Builds a minimal pack: Pack(1036, "k=v\n") gives "[Language]\nId=1036\n\n[Texts]\nk=v\n".
std::string Pack(int languageId, const std::string& texts) {
    return "[Language]\nId=" + std::to_string(languageId) + "\n\n[Texts]\n" + texts;
}

class LangInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.Write(
            "lang/German.ini",
            Pack(1031, std::to_string(static_cast<int>(TextId::kProgramName)) + "=Deutsch\n"));
        temp_.Write("lang/SwissGerman.ini",
                    Pack(2055, std::to_string(static_cast<int>(TextId::kProgramName)) +
                                   "=Schwiizerdütsch\n"));
        // Packs are UTF-8 whatever the locale, with or without a byte-order mark.
        temp_.Write(
            "lang/French.ini",
            "\xEF\xBB\xBF" +
                Pack(1036, std::to_string(static_cast<int>(TextId::kProgramName)) + "=Français\n"));
        temp_.Write("lang/NoLanguage.ini",
                    Pack(0, std::to_string(static_cast<int>(TextId::kProgramName)) + "=Niemals\n"));
        // Has texts but no Language section, so it declares no id.
        temp_.Write("lang/Broken.ini", "[Texts]\n6000=Niemals\n");
        // Not an .ini file, so no listing should count it.
        temp_.Write("lang/readme.txt", "not a pack");
        // Taken before any pack is loaded, so it is the built-in English text.
        english_ = std::string(LoadText(TextId::kProgramName));
    }
    // Clears any text overrides, so texts from a pack loaded in one test don't carry into the
    // next.
    void TearDown() override { SetTextOverrides({}); }

    // The pack names of the directory in the order it lists them.
    std::vector<std::string> NamesInDirectoryOrder() const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(test::Utf8Path(temp_.PathOf("lang")))) {
            // Drops the four characters of ".ini", so "SwissGerman.ini" becomes "SwissGerman".
            const std::string name = test::PathText(entry.path().filename());
            if (name.ends_with(".ini"))
                names.push_back(name.substr(0, name.size() - 4));
        }
        return names;
    }

    TempDir temp_{"vm_lang_"};
    std::string english_;
};

TEST_F(LangInterfaceTest, StartsInEnglish) {
    const CLangInterface language(temp_.Path());
    EXPECT_FALSE(language.IsLoaded());
    EXPECT_EQ(language.LanguageId(), 1033);
    EXPECT_EQ(language.LanguageName(), "English");
}

TEST_F(LangInterfaceTest, ExactLanguageLoadsItsOwnPack) {
    CLangInterface language(temp_.Path());
    // true means only a pack with exactly this id is accepted.
    ASSERT_TRUE(language.LoadLanguage(2055, true));
    EXPECT_EQ(language.LanguageId(), 2055);
    EXPECT_EQ(language.LanguageName(), "SwissGerman");
    EXPECT_EQ(LoadText(TextId::kProgramName), "Schwiizerdütsch");

    ASSERT_TRUE(language.LoadLanguage(1031, true));
    EXPECT_EQ(language.LanguageName(), "German");
    EXPECT_EQ(LoadText(TextId::kProgramName), "Deutsch");
}

TEST_F(LangInterfaceTest, SamePrimaryLanguageTakesTheFirstFamilyPackFound) {
    std::string firstGerman;
    for (const std::string& name : NamesInDirectoryOrder()) {
        if (name == "German" || name == "SwissGerman") {
            firstGerman = name;
            break;
        }
    }
    CLangInterface language(temp_.Path());
    // No pack declares 3079. The exact request fails and leaves English in use, while the inexact
    // one takes whichever German-family pack the directory lists first.
    EXPECT_FALSE(language.LoadLanguage(3079, true));
    EXPECT_EQ(language.LanguageId(), 1033);
    ASSERT_TRUE(language.LoadLanguage(3079, false));
    EXPECT_EQ(language.LanguageName(), firstGerman);
    EXPECT_EQ(language.LanguageId(), firstGerman == "German" ? 1031 : 2055);
}

TEST_F(LangInterfaceTest, PackWithoutLanguageIsNeverListedOrLoaded) {
    CLangInterface language(temp_.Path());
    // Id 0 is refused for both exact and inexact requests, and the English text stays in use.
    EXPECT_FALSE(language.LoadLanguage(0, true));
    EXPECT_FALSE(language.LoadLanguage(0, false));
    EXPECT_EQ(LoadText(TextId::kProgramName), english_);

    // English 1033 always comes first, then every pack with a valid id in directory order;
    // NoLanguage, Broken and readme.txt are left out.
    std::vector<int> expected{1033};
    for (const std::string& name : NamesInDirectoryOrder()) {
        if (name == "German")
            expected.push_back(1031);
        else if (name == "SwissGerman")
            expected.push_back(2055);
        else if (name == "French")
            expected.push_back(1036);
    }
    EXPECT_EQ(language.ListLanguages(), expected);
    // The free function must list the same ids as the member.
    EXPECT_EQ(ListLanguages(temp_.Path()), expected);
}

TEST_F(LangInterfaceTest, DuplicateLanguagesAreListedAsOftenAsFound) {
    temp_.Write("lang/German2.ini", Pack(1031, ""));
    const std::vector<int> listed = ListLanguages(temp_.Path());
    // Two packs declaring 1031 appear twice; duplicates are not merged.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 1031), 2);
    EXPECT_EQ(listed.front(), 1033);
}

TEST_F(LangInterfaceTest, WithoutLangDirectoryOnlyEnglish) {
    TempDir empty("vm_lang_");
    CLangInterface language(empty.Path());
    EXPECT_EQ(language.ListLanguages(), std::vector<int>{1033});
    // Without a lang folder even an inexact request finds nothing.
    EXPECT_FALSE(language.LoadLanguage(1031, false));
    EXPECT_EQ(language.LanguageName(), "English");
}

TEST_F(LangInterfaceTest, FailedLoadGoesBackToEnglish) {
    CLangInterface language(temp_.Path());
    ASSERT_TRUE(language.LoadLanguage(1036, true));
    EXPECT_EQ(LoadText(TextId::kProgramName), "Français");
    // No pack serves 1049, and the failure also drops the French pack that was loaded.
    EXPECT_FALSE(language.LoadLanguage(1049, false));
    EXPECT_FALSE(language.IsLoaded());
    EXPECT_EQ(language.LanguageId(), 1033);
    EXPECT_EQ(language.LanguageName(), "English");
    EXPECT_EQ(LoadText(TextId::kProgramName), english_);
}

TEST_F(LangInterfaceTest, EscapedTextsRoundTrip) {
    // A newline, a tab, backslashes, a literal backslash-n and trailing spaces must all survive
    // escaping into the file and unescaping on load.
    const std::string text = "Zeile eins\nZeile zwei\tC:\\Pfad\\ \\n bleibt  ";
    temp_.Write("lang/Italian.ini",
                Pack(1040, std::to_string(static_cast<int>(TextId::kProgramName)) + "=" +
                               CIniFile::Escape(text) + "\n"));
    CLangInterface language(temp_.Path());
    ASSERT_TRUE(language.LoadLanguage(1040, true));
    EXPECT_EQ(LoadText(TextId::kProgramName), text);
}

TEST_F(LangInterfaceTest, TextWithOtherPlaceholdersKeepsEnglish) {
    const int formatted = FormattedTextNumber();
    ASSERT_NE(formatted, 0);
    const std::string english(LoadTextByNumber(formatted));
    temp_.Write(
        "lang/Dutch.ini",
        Pack(1043, std::to_string(formatted) + "=Geen plaatshouder %n\n" +
                       std::to_string(static_cast<int>(TextId::kProgramName)) + "=Bestand\n"));
    CLangInterface language(temp_.Path());
    ASSERT_TRUE(language.LoadLanguage(1043, true));
    EXPECT_EQ(LoadTextByNumber(formatted), english);
    EXPECT_EQ(LoadText(TextId::kProgramName), "Bestand");
}

// Encoding suffixes and "@" modifiers are ignored. A country the table lacks falls back to the
// language's main id, as "de_BE" gives 1031. "C", "POSIX", an empty string and unknown languages
// all give 1033.
TEST(LanguageIdOfLocaleTest, CommonLocales) {
    const struct {
        const char* locale;
        int id;
    } cases[] = {
        {"de_DE.UTF-8", 1031}, {"de_CH.utf8", 2055}, {"de_AT", 3079},      {"de", 1031},
        {"de_BE.UTF-8", 1031},  // unknown country: the language's main one
        {"en_US.UTF-8", 1033}, {"en_GB", 2057},      {"fr_FR@euro", 1036}, {"fr_CA", 3084},
        {"pt_BR", 1046},       {"C", 1033},          {"POSIX", 1033},      {"", 1033},
        {"xx_YY", 1033},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id) << c.locale;
}

TEST(LocaleOfLanguageIdTest, CountryLocaleOfEachLanguage) {
    EXPECT_EQ(LocaleOfLanguageId(1031), "de_DE");
    EXPECT_EQ(LocaleOfLanguageId(2055), "de_CH");
    EXPECT_EQ(LocaleOfLanguageId(1033), "en_US");
    EXPECT_EQ(LocaleOfLanguageId(3082), "es_ES");
    // An id the table lacks gives "en_US".
    EXPECT_EQ(LocaleOfLanguageId(12345), "en_US");
    // Every identifier the table gives maps back to itself.
    for (const char* locale : {"de_AT", "fr_CA", "pt_BR", "zh_TW", "nn_NO", "sv_FI"})
        EXPECT_EQ(LanguageIdOfLocale(LocaleOfLanguageId(LanguageIdOfLocale(locale))),
                  LanguageIdOfLocale(locale))
            << locale;
}

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv {
public:
    void Set(const char* name, const char* value) {
        // The old value is copied at once into a string, because a later change to the environment
        // may invalidate the pointer getenv returned.
        const char* old = std::getenv(name);
        // Each call records a value, even for a name set before. Restoring in reverse then writes
        // the first recorded value, the one from before the test, last.
        saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        // A null value is passed on as nullopt, which stands for an unset variable.
        test::ScopedEnvVariable::Set(
            name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            test::ScopedEnvVariable::Set(it->first, it->second);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

#ifdef _WIN32
// On Windows the environment variables are ignored and the system's user interface language
// decides.
TEST(UserInterfaceLanguageTest, TheSystemsLanguageDecides) {
    ScopedEnv env;
    env.Set("LANG", "fr_FR.UTF-8");
    env.Set("LANGUAGE", "de_CH:de:en");
    EXPECT_EQ(UserInterfaceLanguage(), static_cast<int>(::GetUserDefaultUILanguage()));
}
#else
TEST(UserInterfaceLanguageTest, FirstSetVariableDecides) {
    ScopedEnv env;
    // All four variables are cleared first, so the machine's own environment cannot affect the
    // result.
    env.Set("LANGUAGE", nullptr);
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", nullptr);
    EXPECT_EQ(UserInterfaceLanguage(), 1033);
    env.Set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 1036);
    env.Set("LC_MESSAGES", "de_AT.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 3079);
    env.Set("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 2057);
    // Each newly set variable outranks those set before it, in the order LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG. For a colon list in LANGUAGE the first entry counts, so "de_CH" gives
    // 2055.
    env.Set("LANGUAGE", "de_CH:de:en");
    EXPECT_EQ(UserInterfaceLanguage(), 2055);
}
#endif

TEST_F(LangInterfaceTest, StartUpTakesTheSettingElseTheUsersLanguage) {
    const struct {
        int setting;
        int userLanguage;
        int inUse;
        const char* name;
    } cases[] = {
        {2055, 1033, 2055, "swissgerman"},                             // exact pack
        {1036, 1031, 1036, "french"},      {0, 1036, 1036, "french"},  // the user's language
        {1049, 1031, 1033, "english"},  // no pack at all: English, not the user's
        {0, 1049, 1033, "english"},
    };
    for (const auto& c : cases) {
        CSettings settings;
        settings.SetLanguage(c.setting);
        CLangInterface language(temp_.Path());
        EXPECT_EQ(SelectLanguage(settings, language, c.userLanguage), c.name) << c.setting;
        // SelectLanguage writes the language actually in use back into the settings.
        EXPECT_EQ(settings.Language(), c.inUse) << c.setting;
    }
    // Austrian German: a pack of the family, named in lower case.
    CSettings settings;
    settings.SetLanguage(3079);
    CLangInterface language(temp_.Path());
    const std::string name = SelectLanguage(settings, language, 1033);
    // The family pack chosen depends on directory order, so only its family is checked.
    EXPECT_TRUE(name == "german" || name == "swissgerman") << name;
    EXPECT_EQ(PrimaryLanguage(settings.Language()), PrimaryLanguage(1031));
}

}  // namespace
}  // namespace vm
