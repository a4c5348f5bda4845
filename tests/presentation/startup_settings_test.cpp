/*
 * Checks where a new settings file is put, and how the next start finds and loads it. Then checks
 * how the interface language falls back when there are no language packs, and which manual page is
 * chosen. Each fixture test begins with a program directory that exists and a user settings
 * directory with several missing levels, so CreateSettingsFile must build the whole chain. The
 * StartupValues filled in by one call are what LocateSettingsFile and LoadStartupSettings read
 * afterwards.
 */
#include "presentation/program/startup_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "presentation/program/language_selection.h"
#include "presentation/program/manual_path.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

constexpr ScreenSize kScreen{1280, 800};

// A program directory and a user settings directory several levels below a
// configuration directory that does not exist yet.
class StartupSettingsTest : public ::testing::Test {
protected:
    // Only the program directory is made. The user path keeps its trailing separator, so the
    // expected file path is the plain concatenation of directory and file name.
    StartupSettingsTest() {
        values_.programDirectory = temp_.MakeDir("program");
        values_.userSettingsDirectory = temp_.PathOf("home/.config/Vaultmoor/");
    }

    TempDir temp_{"vm_startup_"};
    StartupValues values_;
    CSettings settings_{kScreen};
};

TEST_F(StartupSettingsTest, UserDirectoryIsCreatedWithEveryMissingLevel) {
    // true chooses the user directory; the call records that choice and the resulting path in
    // values_ as well as writing the file.
    ASSERT_TRUE(CreateSettingsFile(values_, true, settings_));
    EXPECT_TRUE(values_.settingsInUserDirectory);
    EXPECT_EQ(values_.settingsPath, values_.userSettingsDirectory + "Vaultmoor.ini");
    EXPECT_TRUE(fs::is_regular_file(values_.settingsPath));
    // The program directory stays empty: the file exists only in the chosen place.
    EXPECT_TRUE(fs::is_empty(values_.programDirectory));
    // The new file is found by the next start.
    const SettingsLocation next =
        LocateSettingsFile(values_.programDirectory, values_.userSettingsDirectory);
    EXPECT_TRUE(next.found);
    EXPECT_TRUE(next.inUserDirectory);
}

TEST_F(StartupSettingsTest, ExistingUserDirectoryIsAccepted) {
    fs::create_directories(values_.userSettingsDirectory);
    EXPECT_TRUE(CreateSettingsFile(values_, true, settings_));
    EXPECT_TRUE(fs::is_regular_file(values_.settingsPath));
}

TEST_F(StartupSettingsTest, ProgramDirectoryCreatesNothingInTheUserDirectory) {
    ASSERT_TRUE(CreateSettingsFile(values_, false, settings_));
    EXPECT_FALSE(values_.settingsInUserDirectory);
    EXPECT_EQ(values_.settingsPath, values_.programDirectory + "Vaultmoor.ini");
    EXPECT_TRUE(fs::is_regular_file(values_.settingsPath));
    // home is the top of the user directory chain; its absence shows that nothing was created for
    // the place not chosen.
    EXPECT_FALSE(fs::exists(temp_.PathOf("home")));
}

TEST_F(StartupSettingsTest, UnwritablePlaceFailsButKeepsThePlace) {
    // A user directory below a regular file can never be made (not even by
    // root, who may write anywhere else).
    temp_.Write("home", "not a directory");
    EXPECT_FALSE(CreateSettingsFile(values_, true, settings_));
    // The chosen place and path stay set in values_ even though the write failed.
    EXPECT_TRUE(values_.settingsInUserDirectory);
    EXPECT_EQ(values_.settingsPath, values_.userSettingsDirectory + "Vaultmoor.ini");
}

TEST_F(StartupSettingsTest, FoundFileIsLoadedAndMissingOneGivesDefaults) {
    settings_.SetMaxRecentJobs(3);
    ASSERT_TRUE(CreateSettingsFile(values_, false, settings_));

    CSettings loaded(kScreen);
    EXPECT_TRUE(LoadStartupSettings(values_, kScreen, loaded));
    EXPECT_EQ(loaded.MaxRecentJobs(), 3);

    // With no path the load fails and resets the target to defaults, so the 3 loaded just before
    // is replaced by a fresh CSettings' value.
    values_.settingsPath.clear();
    EXPECT_FALSE(LoadStartupSettings(values_, kScreen, loaded));
    EXPECT_EQ(loaded.MaxRecentJobs(), CSettings(kScreen).MaxRecentJobs());
}

TEST(LanguageSelectionTest, BuiltInEnglishReplacesTheWantedLanguageWithoutPacks) {
    TempDir noPacks("vm_lang_");
    // Whatever language is wanted, 0 or a set value, an empty pack directory gives "english" and
    // leaves 1033 stored in the settings.
    for (const int wanted : {0, 1031, 1033}) {
        CSettings settings;
        settings.SetLanguage(wanted);
        CLangInterface language(noPacks.Path());
        EXPECT_EQ(SelectLanguage(settings, language, 1031), "english") << wanted;
        EXPECT_EQ(settings.Language(), 1033) << wanted;
    }
}

TEST(ManualPathTest, LanguageManualFirstThenEnglish) {
    TempDir temp("vm_manual_");
    temp.Write("doc/german/index.html", "<html></html>");
    temp.Write("doc/english/index.html", "<html></html>");
    const std::string dir = temp.Path();
    // A language's manual is used when its index page exists; an unknown or empty language falls
    // back to the english page.
    EXPECT_EQ(ManualPath("german", dir), dir + "doc/german/index.html");
    EXPECT_EQ(ManualPath("french", dir), dir + "doc/english/index.html");
    EXPECT_EQ(ManualPath("", dir), dir + "doc/english/index.html");
    // Nothing there at all: still the English place, whose opening fails.
    TempDir empty("vm_manual_");
    EXPECT_EQ(ManualPath("german", empty.Path()), empty.Path() + "doc/english/index.html");
}

}  // namespace
}  // namespace vm
