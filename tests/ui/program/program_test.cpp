// The GUI program itself, started as a user or a scheduled task would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "job/backup_job.h"
#include "support/temp_dir.h"

#ifdef VM_GUI_PATH

namespace vm {
namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST(ProgramTest, CommandLineBackupRunsUnattendedAndQuits) {
    TempDir temp("vm_gui_program_");
    temp.Write("source/docs/letter.txt", "Dear Ann");
    temp.Write("config/Vaultmoor/Vaultmoor.ini", "[Settings]\r\n");
    CBackupJob job;
    job.targetFixedPath = temp.MakeDir("backup");
    job.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    job.directories.AddInclude(temp.PathOf("source/"));
    job.logTarget = CBackupJob::kLogNone;
    // A name with a space stays one argument.
    const std::string jobPath = temp.PathOf("Nightly job.vmj");
    ASSERT_TRUE(job.Save(jobPath, false));

    const std::string command = "env HOME=" + Quoted(temp.PathOf("home")) +
                                " XDG_CONFIG_HOME=" + Quoted(temp.PathOf("config")) +
                                " QT_QPA_PLATFORM=offscreen timeout 60 " + Quoted(VM_GUI_PATH) +
                                " " + Quoted(jobPath) + " -b -x >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(TempDir::Read(temp.PathOf("backup/docs/letter.txt")), "Dear Ann");
    // The settings now hold the language in use and the job as a recent one.
    const std::string settings = TempDir::Read(temp.PathOf("config/Vaultmoor/Vaultmoor.ini"));
    EXPECT_NE(settings.find("Language=1033"), std::string::npos) << settings;
    EXPECT_NE(settings.find("RecentJob_0=" + jobPath), std::string::npos) << settings;
}

}  // namespace
}  // namespace vm

#endif  // VM_GUI_PATH
