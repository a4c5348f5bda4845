/*
 * Checks where the settings file is looked for and created. LocateSettingsFile tries the program
 * directory first, then the user directory, and passes over a directory of that name or an
 * unreadable file. It creates nothing and never falls back to the current directory.
 * NewSettingsLocation only computes the path for the chosen place. DetermineStartupValues combines
 * both with the user directory taken from XDG_CONFIG_HOME.
 */
#include "app/settings_location.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/program_paths.h"
#include "support/apps_scoped_env.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramIni = "program/Vaultmoor.ini";
// The user path lies below "config", so with XDG_CONFIG_HOME set to that directory it matches the
// location DetermineStartupValues derives.
constexpr const char* kUserIni = "config/Vaultmoor/Vaultmoor.ini";
constexpr const char* kIniText = "[Settings]\r\n";

// A fresh directory tree with a program and a user settings directory.
class SettingsLocationTest : public ::testing::Test {
protected:
    // Only the program directory is created, so tests can check that locating never creates the
    // user directory.
    void SetUp() override { fs::create_directories(programDir_); }

    TempDir temp_{"vm_settings_"};
    // temp_ is declared first, so it exists when these paths are built from it.
    const std::string programDir_ = temp_.PathOf("program/");
    const std::string userDir_ = temp_.PathOf("config/Vaultmoor/");
};

TEST_F(SettingsLocationTest, NoFileAnywhereIsNotFoundAndCreatesNothing) {
    const SettingsLocation location = LocateSettingsFile(programDir_, userDir_);
    EXPECT_FALSE(location.found);
    EXPECT_TRUE(location.path.empty());
    // Not finding a file must leave both directories untouched.
    EXPECT_FALSE(fs::exists(userDir_));
    EXPECT_TRUE(fs::is_empty(programDir_));
}

TEST_F(SettingsLocationTest, ProgramDirectoryComesFirst) {
    temp_.Write(kProgramIni, kIniText);
    temp_.Write(kUserIni, kIniText);
    const SettingsLocation location = LocateSettingsFile(programDir_, userDir_);
    EXPECT_TRUE(location.found);
    EXPECT_FALSE(location.inUserDirectory);
    EXPECT_EQ(location.path, programDir_ + "Vaultmoor.ini");
}

TEST_F(SettingsLocationTest, UserDirectoryWhenProgramDirectoryHasNone) {
    temp_.Write(kUserIni, kIniText);
    // A directory of that name is no settings file.
    fs::create_directories(programDir_ + "Vaultmoor.ini");
    const SettingsLocation location = LocateSettingsFile(programDir_, userDir_);
    EXPECT_TRUE(location.found);
    EXPECT_TRUE(location.inUserDirectory);
    EXPECT_EQ(location.path, userDir_ + "Vaultmoor.ini");
}

TEST_F(SettingsLocationTest, UnreadableFileIsPassedOver) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits make the file unreadable";
#else
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    temp_.Write(kProgramIni, kIniText);
    temp_.Write(kUserIni, kIniText);
    // Mode 0 removes every permission, so the program directory's file can't be read and the user
    // file is chosen.
    ASSERT_EQ(chmod((programDir_ + "Vaultmoor.ini").c_str(), 0), 0);
    const SettingsLocation location = LocateSettingsFile(programDir_, userDir_);
    EXPECT_TRUE(location.inUserDirectory);
#endif
}

TEST_F(SettingsLocationTest, UnknownDirectoryIsNeverTheCurrentDirectory) {
    const fs::path previous = fs::current_path();
    // With the current directory holding a settings file, empty directory strings must still find
    // nothing instead of resolving against it.
    fs::current_path(programDir_);
    temp_.Write(kProgramIni, kIniText);
    EXPECT_FALSE(LocateSettingsFile("", "").found);
    EXPECT_FALSE(NewSettingsLocation("", userDir_, false).found);
    fs::current_path(previous);
}

TEST_F(SettingsLocationTest, NewLocationFollowsTheChoice) {
    const SettingsLocation portable = NewSettingsLocation(programDir_, userDir_, false);
    EXPECT_TRUE(portable.found);
    EXPECT_FALSE(portable.inUserDirectory);
    EXPECT_EQ(portable.path, programDir_ + "Vaultmoor.ini");

    const SettingsLocation fixed = NewSettingsLocation(programDir_, userDir_, true);
    EXPECT_TRUE(fixed.inUserDirectory);
    EXPECT_EQ(fixed.path, userDir_ + "Vaultmoor.ini");
    // Computing a new location creates no directory.
    EXPECT_FALSE(fs::exists(userDir_));
}

TEST_F(SettingsLocationTest, StartupValuesUseTheUserConfigDirectory) {
    // A settings file beside the test program would win over the user directory, so the test can't
    // run.
    if (fs::exists(ProgramDirectory() + "Vaultmoor.ini")) {
        GTEST_SKIP() << "a settings file lies beside the test program";
    }
#ifdef _WIN32
    GTEST_SKIP() << "the user's settings lie in his application data folder, not in "
                    "XDG_CONFIG_HOME";
#endif
    // The variable is set only for this test's scope.
    const test::ScopedEnvVariable config("XDG_CONFIG_HOME", temp_.PathOf("config"));

    StartupValues values = DetermineStartupValues();
    EXPECT_EQ(values.userSettingsDirectory, userDir_);
    EXPECT_EQ(values.programDirectory, ProgramDirectory());
    EXPECT_FALSE(values.settingsInUserDirectory);
    // With no file anywhere, the path stays empty and the user directory is not marked.
    EXPECT_TRUE(values.settingsPath.empty());

    temp_.Write(kUserIni, kIniText);
    // The user file written after the first call is found by the second one.
    values = DetermineStartupValues();
    EXPECT_TRUE(values.settingsInUserDirectory);
    EXPECT_EQ(values.settingsPath, userDir_ + "Vaultmoor.ini");
}

}  // namespace
}  // namespace vm
