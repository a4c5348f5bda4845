/*
 * Checks how a job file type is registered with the desktop: a MIME package, a NoDisplay desktop
 * entry, and a default in mimeapps.list. All three live below the XDG directories of a temporary
 * home that XdgHome provides. Most tests call RunExtbinder or the Create, Delete and Query
 * functions in process, while RunProgram starts the built helper at VM_EXTBINDER_PATH to see the
 * same codes and output from outside. Foreign lines in mimeapps.list must survive creation and
 * deletion, per-user settings outrank system ones, and the Exec value is quoted for desktop
 * entries.
 */
#include "platform/job_association.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/xdg_home.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// The path holds a space, so every test that reads the entry also checks the quoting of Exec.
constexpr char kProgram[] = "/opt/vault moor/lib/vaultmoor/vaultmoor";

class JobAssociationTest : public ::testing::Test {
protected:
    std::string Package() const { return home_.DataHome() + "mime/packages/vaultmoor-job.xml"; }
    std::string Entry() const { return home_.DataHome() + "applications/vaultmoor-job.desktop"; }
    std::string MimeApps() const { return home_.ConfigHome() + "mimeapps.list"; }
    AssociationDirs Dirs() const { return UserAssociationDirs(); }

    // Runs the real helper program; returns its exit code.
    static int RunProgram(const std::vector<std::string>& arguments, std::string& output) {
        CProcess process;
        // A failed start gives -1, which no test expects as an exit code.
        if (process.Start(VM_EXTBINDER_PATH, arguments, {}, CProcess::Streams::kPipes) != 0)
            return -1;
        std::string errors;
        // The loop drains output until ReadOutput returns false, waiting up to 1000 per call,
        // before Wait collects the exit code. Standard error is read but dropped.
        while (process.ReadOutput(1000, output, errors)) {
        }
        process.Wait(CProcess::kNoLimit);
        return process.ExitCode();
    }

    XdgHome home_;
};

TEST_F(JobAssociationTest, PerUserDirectoriesFollowTheXdgVariables) {
    const AssociationDirs dirs = UserAssociationDirs();
    EXPECT_EQ(dirs.data, home_.DataHome());
    EXPECT_EQ(dirs.config, home_.ConfigHome());
    EXPECT_FALSE(WritesSystemAssociation());
    // System directories are fixed paths, not taken from the XDG variables.
    EXPECT_EQ(SystemAssociationDirs().data, "/usr/local/share/");
    EXPECT_EQ(SystemAssociationDirs().config, "/etc/xdg/");
}

TEST_F(JobAssociationTest, WrongArgumentsWriteNothing) {
    const struct {
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {{}, "Wrong arguments\n"},
        {{"Create"}, "Wrong arguments\n"},
        {{"create", kProgram}, ""},
        {{"Remove", kProgram}, ""},
    };
    // A wrong number of arguments prints the message. With the right count, a verb that is not
    // exactly Create or Delete gives the same code silently, and nothing is written in either
    // case.
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunExtbinder(c.arguments, Dirs(), output), kBadArguments);
        EXPECT_EQ(output, c.output);
    }
    EXPECT_TRUE(fs::is_empty(home_.DataHome()));
    EXPECT_TRUE(fs::is_empty(home_.ConfigHome()));
}

TEST_F(JobAssociationTest, TheProgramReportsWrongArgumentsOnItsOutput) {
    std::string output;
    EXPECT_EQ(RunProgram({"Create"}, output), kBadArguments);
    EXPECT_EQ(output, "Wrong arguments\n");
    output.clear();
    EXPECT_EQ(RunProgram({"create", kProgram}, output), kBadArguments);
    EXPECT_EQ(output, "");
    EXPECT_FALSE(fs::exists(Package()));
}

TEST_F(JobAssociationTest, DeleteWithoutMimePackageRemovesNothingElse) {
    // Leftovers of an earlier association without its MIME package stay.
    home_.Dir().Write("home/.local/share/applications/vaultmoor-job.desktop", "[Desktop Entry]\n");
    const std::string list =
        "[Default Applications]\napplication/x-vaultmoor-job=vaultmoor-job.desktop\n";
    home_.Dir().Write("home/.config/mimeapps.list", list);

    std::string output;
    // Without the MIME package, Delete reports ENOENT and leaves the entry and mimeapps.list as
    // they were.
    EXPECT_EQ(RunExtbinder({"Delete", kProgram}, Dirs(), output), ENOENT);
    EXPECT_TRUE(fs::exists(Entry()));
    EXPECT_EQ(TempDir::Read(MimeApps()), list);
}

TEST_F(JobAssociationTest, CreateTwiceOverwritesTheValues) {
    std::string output;
    ASSERT_EQ(RunExtbinder({"Create", "/old/vaultmoor"}, Dirs(), output), 0);
    // The second Create replaces every value of the first instead of adding to them, and prints
    // nothing.
    ASSERT_EQ(RunExtbinder({"Create", kProgram}, Dirs(), output), 0);
    EXPECT_EQ(output, "");

    const std::string entry = TempDir::Read(Entry());
    // The path is quoted because it holds a space; %f passes the opened file.
    EXPECT_NE(entry.find("Exec=\"/opt/vault moor/lib/vaultmoor/vaultmoor\" %f\n"),
              std::string::npos);
    EXPECT_EQ(entry.find("/old/"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-vaultmoor-job;\n"), std::string::npos);
    EXPECT_NE(entry.find("NoDisplay=true\n"), std::string::npos);
    EXPECT_NE(TempDir::Read(Package()).find("<glob pattern=\"*.vmj\"/>"), std::string::npos);
    EXPECT_EQ(TempDir::Read(MimeApps()),
              "[Default Applications]\napplication/x-vaultmoor-job=vaultmoor-job.desktop\n");
    // Query compares the program path, so after re-creating, only the new path counts.
    EXPECT_TRUE(QueryJobAssociation(kProgram));
    EXPECT_FALSE(QueryJobAssociation("/old/vaultmoor"));
}

TEST_F(JobAssociationTest, RoundTripThroughTheProgramKeepsForeignLines) {
    const std::string foreign =
        "# chosen by the desktop\n"
        "[Default Applications]\n"
        "text/plain=editor.desktop\n"
        "application/x-vaultmoor-job=other.desktop;\n"
        "image/png=viewer.desktop\n"
        "\n"
        "[Added Associations]\n"
        "application/x-vaultmoor-job=other.desktop;\n";
    home_.Dir().Write("home/.config/mimeapps.list", foreign);
    // Another program is the default, so ours is not reported before Create.
    EXPECT_FALSE(QueryJobAssociation(kProgram));

    std::string output;
    ASSERT_EQ(RunProgram({"Create", kProgram}, output), 0);
    EXPECT_TRUE(QueryJobAssociation(kProgram));
    std::string expected = foreign;
    // "other.desktop;" is 14 characters. Finding it before "\nimage" picks the Default
    // Applications line, which becomes "vaultmoor-job.desktop" without a semicolon, while the
    // Added Associations line stays.
    expected.replace(expected.find("other.desktop;\nimage"), 14, "vaultmoor-job.desktop");
    EXPECT_EQ(TempDir::Read(MimeApps()), expected);

    ASSERT_EQ(RunProgram({"Delete", kProgram}, output), 0);
    EXPECT_FALSE(QueryJobAssociation(kProgram));
    EXPECT_FALSE(fs::exists(Package()));
    EXPECT_FALSE(fs::exists(Entry()));
    std::string removed = foreign;
    // The 43 characters are the whole default line for job files, newline included. Delete removes
    // exactly that line and keeps the other section's entry for other.desktop.
    removed.erase(removed.find("application/x-vaultmoor-job=other.desktop;\nimage"), 43);
    EXPECT_EQ(TempDir::Read(MimeApps()), removed);
}

TEST_F(JobAssociationTest, TheDefaultIsAddedToAnExistingSection) {
    home_.Dir().Write("home/.config/mimeapps.list",
                      "[Default Applications]\ntext/plain=editor.desktop\n\n[Added Associations]\n"
                      "text/plain=editor.desktop;\n");
    // The default goes at the end of the existing Default Applications section, before its blank
    // line, not into a new section.
    ASSERT_EQ(CreateJobAssociation(kProgram, Dirs()), 0);
    EXPECT_EQ(TempDir::Read(MimeApps()),
              "[Default Applications]\ntext/plain=editor.desktop\n"
              "application/x-vaultmoor-job=vaultmoor-job.desktop\n\n[Added Associations]\n"
              "text/plain=editor.desktop;\n");
}

TEST_F(JobAssociationTest, PerUserSettingsOverrideSystemOnes) {
    // The association is written only below the temporary home's system directories, yet the query
    // still finds it.
    const AssociationDirs system{home_.SystemData(), home_.SystemConfig()};
    ASSERT_EQ(CreateJobAssociation(kProgram, system), 0);
    EXPECT_TRUE(QueryJobAssociation(kProgram));

    // The user chose another program for job files.
    home_.Dir().Write("home/.config/mimeapps.list",
                      "[Default Applications]\napplication/x-vaultmoor-job=other.desktop\n");
    EXPECT_FALSE(QueryJobAssociation(kProgram));
    // Unticking then deletes nothing of the user's: there is no association
    // of ours to delete.
    EXPECT_EQ(DeleteJobAssociation(Dirs()), ENOENT);
    // The user's mimeapps.list is left in place.
    EXPECT_TRUE(fs::exists(MimeApps()));
}

TEST_F(JobAssociationTest, ExecQuotesThePathForDesktopEntries) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/lib/vaultmoor/vaultmoor", R"("/usr/lib/vaultmoor/vaultmoor" %f)"},
        {"/a b/c$d", R"("/a b/c\\$d" %f)"},
        {"/a\"b`c", R"("/a\\"b\\`c" %f)"},
        {"/a\\b", R"("/a\\\\b" %f)"},
        {"/100%/v", R"("/100%%/v" %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssociationExecValue(c.path), c.exec) << c.path;
}

TEST_F(JobAssociationTest, AFailingStepGivesItsSystemCode) {
    // A plain file where the MIME directory belongs: no user can write below.
    home_.Dir().Write("home/.local/share/mime", "");
    // Creation stops at the failing step with its errno, so the desktop entry and mimeapps.list
    // are never written.
    EXPECT_EQ(CreateJobAssociation(kProgram, Dirs()), ENOTDIR);
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(fs::exists(MimeApps()));
}

}  // namespace
}  // namespace vm
