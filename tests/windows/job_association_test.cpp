/*
 * Tests the job-file association in the registry. CreateJobAssociation, QueryJobAssociation,
 * DeleteJobAssociation and RunExtbinder are called directly against a scratch classes key under
 * HKEY_CURRENT_USER, then the built Extbinder.exe is run as a child process in per-user and
 * machine-wide scope. The first fixture wipes its scratch tree before and after each test, so each
 * test starts with no keys. The second fixture skips when the program is absent or the user
 * already has an association. It also sets the scope variable that every child inherits, and
 * deletes the per-user association afterwards.
 */
#include "platform/job_association.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "windows_test_support.h"

namespace vm {
namespace {

using test::KeyExists;
using test::ReadDefaultValue;

// The path holds blanks, yet the expected open command puts it unquoted before a quoted %1, and
// the expected icon appends ",1" to it.
constexpr char kProgram[] = "C:\\Program Files\\Vault moor\\Vaultmoor.exe";

// The association below a key of the tests' own in HKEY_CURRENT_USER, so
// that no real association is touched.
class JobAssociationKeyTest : public ::testing::Test {
protected:
    // Relative to HKEY_CURRENT_USER; its parent is the tree that SetUp and TearDown delete, so
    // nothing outside it is written.
    static constexpr char kClasses[] = "Software\\Vaultmoor Tests\\Classes";

    // Deleting before each test clears leftovers of an earlier run that stopped midway; the result
    // is ignored because the tree is usually absent.
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vaultmoor Tests"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vaultmoor Tests"); }

    // Every association call in this fixture gets kClasses as its key, with false as the first
    // member.
    static AssociationKey Key() { return {false, kClasses}; }
    // An absent key or value reads as "<missing>", so a failed EXPECT_EQ shows which key was not
    // written.
    static std::string Value(const std::string& key) {
        std::string value;
        return ReadDefaultValue(HKEY_CURRENT_USER, std::string(kClasses) + "\\" + key, value)
                   ? value
                   : "<missing>";
    }
};

// After a create, all four default values read back as expected and the query answers true; after
// a delete, both the extension key and the class key are gone and the query answers false.
TEST_F(JobAssociationKeyTest, CreateWritesTheFourKeysAndDeleteRemovesThem) {
    ASSERT_EQ(CreateJobAssociation(kProgram, Key()), 0);
    EXPECT_EQ(Value(".vmj"), "VaultmoorJob");
    EXPECT_EQ(Value("VaultmoorJob"), "Vaultmoor Job");
    EXPECT_EQ(Value("VaultmoorJob\\shell\\open\\command"), std::string(kProgram) + " \"%1\"");
    EXPECT_EQ(Value("VaultmoorJob\\DefaultIcon"), std::string(kProgram) + ",1");
    EXPECT_TRUE(QueryJobAssociation(Key()));

    ASSERT_EQ(DeleteJobAssociation(Key()), 0);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kClasses) + "\\.vmj"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kClasses) + "\\VaultmoorJob"));
    EXPECT_FALSE(QueryJobAssociation(Key()));
}

// A second create with another program replaces the icon value instead of keeping the first
// program's.
TEST_F(JobAssociationKeyTest, CreateTwiceOverwritesTheValues) {
    ASSERT_EQ(CreateJobAssociation("D:\\old\\Vaultmoor.exe", Key()), 0);
    ASSERT_EQ(CreateJobAssociation(kProgram, Key()), 0);
    EXPECT_EQ(Value("VaultmoorJob\\DefaultIcon"), std::string(kProgram) + ",1");
}

// With the extension key removed by hand, delete reports ERROR_FILE_NOT_FOUND and the class key
// keeps its display name, so delete does not remove the class on its own.
TEST_F(JobAssociationKeyTest, DeleteWithoutExtensionKeyGivesNotFoundAndKeepsTheClass) {
    ASSERT_EQ(CreateJobAssociation(kProgram, Key()), 0);
    ASSERT_EQ(::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Vaultmoor Tests\\Classes\\.vmj"),
              ERROR_SUCCESS);
    EXPECT_EQ(DeleteJobAssociation(Key()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Value("VaultmoorJob"), "Vaultmoor Job");
}

// The class keys stay in place, but the extension's default value is made to name another class;
// the query must then answer false.
TEST_F(JobAssociationKeyTest, ForeignExtensionValueIsNoAssociation) {
    ASSERT_EQ(CreateJobAssociation(kProgram, Key()), 0);
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Vaultmoor Tests\\Classes\\.vmj", 0,
                                nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // sizeof counts the terminating null, which REG_SZ data is expected to include.
    const wchar_t other[] = L"OtherApp.Job";
    ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    ::RegCloseKey(key);
    EXPECT_FALSE(QueryJobAssociation(Key()));
}

// Too few arguments, a verb in the wrong case, or an unknown verb all give kBadArguments and leave
// no extension key; only calls with fewer than two arguments print the message.
TEST_F(JobAssociationKeyTest, WrongArgumentsWriteNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"Create"}, {"create", kProgram}, {"CREATE", kProgram}, {"Remove", kProgram}};
    for (const auto& arguments : cases) {
        std::string output;
        EXPECT_EQ(RunExtbinder(arguments, Key(), output), kBadArguments);
        EXPECT_EQ(output, arguments.size() < 2 ? "Wrong arguments\n" : "");
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kClasses) + "\\.vmj"));
    }
}

// Extbinder.exe itself, with the per-user scope: the exit codes and output
// as the GUI program reads them.
class ExtbinderProgramTest : public ::testing::Test {
protected:
    // The environment variable set here is inherited by each child started through Run, so every
    // test of this fixture runs the program with the user scope unless it clears the variable
    // itself.
    void SetUp() override {
        program_ = test::BuiltProgram("Extbinder.exe");
        if (program_.empty())
            GTEST_SKIP() << "Extbinder.exe is not beside the tests";
        if (KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\.vmj") ||
            KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\VaultmoorJob"))
            GTEST_SKIP() << "this user has a job-file association of his own";
        ::SetEnvironmentVariableW(L"VAULTMOOR_ASSOCIATION_SCOPE", L"user");
    }
    // Clearing the variable keeps later tests on the default scope; the delete removes a per-user
    // association a failed test may have left, and runs only when program_ was found.
    void TearDown() override {
        ::SetEnvironmentVariableW(L"VAULTMOOR_ASSOCIATION_SCOPE", nullptr);
        if (!program_.empty())
            DeleteJobAssociation(UserAssociationKey());
    }

    // Runs the program; its exit code, and its output in `output`.
    int Run(const std::vector<std::string>& arguments, std::string& output) {
        CProcess process;
        // A failed start gives -1, an exit code that no test here expects.
        if (process.Start(program_, arguments, {}, CProcess::Streams::kPipes) != 0)
            return -1;
        std::string errors;
        // ReadOutput is called until it returns false, with output collecting in `output` and
        // error output dropped; only then does Wait without limit make ExitCode valid.
        while (process.ReadOutput(1000, output, errors)) {
        }
        process.Wait(CProcess::kNoLimit);
        return process.ExitCode();
    }

    // The per-user scope writes below HKEY_CURRENT_USER\Software\Classes, which this reads with
    // the same "<missing>" convention as Value.
    static std::string UserValue(const std::string& key) {
        std::string value;
        return ReadDefaultValue(HKEY_CURRENT_USER, "Software\\Classes\\" + key, value)
                   ? value
                   : "<missing>";
    }

    // Empty when BuiltProgram found no Extbinder.exe, in which case SetUp skips the test.
    std::string program_;
};

// Create prints nothing and writes the keys, and the in-process query sees them.
TEST_F(ExtbinderProgramTest, RoundTripThroughTheRegistry) {
    std::string output;
    ASSERT_EQ(Run({"Create", kProgram}, output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(UserValue(".vmj"), "VaultmoorJob");
    EXPECT_EQ(UserValue("VaultmoorJob\\shell\\open\\command"), std::string(kProgram) + " \"%1\"");
    EXPECT_TRUE(QueryJobAssociation(UserAssociationKey()));

    // The path reaches the registry in UTF-16, whatever the ANSI code page.
    const std::string unicodeProgram = "C:\\Programme\\Tr\xC3\xA9sor \xE2\x82\xAC\\Vaultmoor.exe";
    // The third argument is accepted and ignored, and the icon value must come back as the same
    // UTF-8 bytes.
    ASSERT_EQ(Run({"Create", unicodeProgram, "ignored"}, output), 0);
    EXPECT_EQ(UserValue("VaultmoorJob\\DefaultIcon"), unicodeProgram + ",1");
    ASSERT_EQ(Run({"Delete", kProgram}, output), 0);
    EXPECT_EQ(UserValue(".vmj"), "<missing>");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\VaultmoorJob"));
    // A second delete returns ERROR_FILE_NOT_FOUND as the exit code, so the program's exit code
    // carries the registry error.
    EXPECT_EQ(Run({"Delete", kProgram}, output), ERROR_FILE_NOT_FOUND);
}

// As the GUI program starts it: for everybody, which the classes root
// shows. Needs an administrator (as under Wine) and a machine without an
// association of its own.
TEST_F(ExtbinderProgramTest, TheMachineWideAssociationShowsInTheClassesRoot) {
    // Skips rather than overwriting or deleting an association that exists on this machine.
    if (QueryJobAssociation(std::string()) || KeyExists(HKEY_CLASSES_ROOT, ".vmj"))
        GTEST_SKIP() << "job files are associated on this machine";
    ::SetEnvironmentVariableW(L"VAULTMOOR_ASSOCIATION_SCOPE", nullptr);
    std::string output;
    const int created = Run({"Create", kProgram}, output);
    // ERROR_ACCESS_DENIED as the exit code means the child lacked the rights to write; the test
    // skips instead of failing.
    if (created == ERROR_ACCESS_DENIED)
        GTEST_SKIP() << "not an administrator";
    ASSERT_EQ(created, 0);
    EXPECT_TRUE(QueryJobAssociation(std::string()));
    std::string command;
    EXPECT_TRUE(ReadDefaultValue(HKEY_CLASSES_ROOT, "VaultmoorJob\\shell\\open\\command", command));
    EXPECT_EQ(command, std::string(kProgram) + " \"%1\"");
    EXPECT_EQ(Run({"Delete", kProgram}, output), 0);
    EXPECT_FALSE(QueryJobAssociation(std::string()));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "VaultmoorJob"));
}

// Unlike RunExtbinder in process, the child's message ends in "\r\n"; a lowercase verb or one with
// a trailing blank is rejected without a message, and no case leaves an extension key.
TEST_F(ExtbinderProgramTest, WrongArgumentsGive160) {
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
    };
    const Case cases[] = {
        {{}, "Wrong arguments\r\n"},
        {{"Create"}, "Wrong arguments\r\n"},
        {{"create", kProgram}, ""},
        {{"Delete ", kProgram}, ""},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.arguments, output), kBadArguments);
        EXPECT_EQ(output, c.output);
    }
    EXPECT_EQ(UserValue(".vmj"), "<missing>");
}

}  // namespace
}  // namespace vm
