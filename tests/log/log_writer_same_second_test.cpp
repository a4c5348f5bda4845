// Runs of one job that start in the same second each keep their own log.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "../engine/recording_run_listener.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "log/log_rotation.h"
#include "log/log_writer.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

class LogWriterSameSecondTest : public ::testing::Test {
protected:
    void SetUp() override {
        run_.listener = &listener_;
        run_.job.jobPath = "/jobs/Daily.vmj";
        run_.job.logTarget = CBackupJob::kLogFixedPath;
        run_.job.logFixedPath = temp_.PathOf("logs");
        run_.job.logContent = CBackupJob::kLogSummary;
        run_.job.logFormat = CBackupJob::kLogMachineReadable;
        run_.job.limitNumLogfiles = false;
        run_.runOperation = RunOperation::kBackup;
        run_.statistics.startTime.SetDate(2024, 12, 31);
        run_.statistics.startTime.SetTime(23, 59, 58);
        run_.statistics.endTime = run_.statistics.startTime;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp_.PathOf("logs")))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempDir temp_{"vm_logsecond_"};
    test::RecordingRunListener listener_;
    RunState run_;
};

TEST_F(LogWriterSameSecondTest, ALaterRunTakesTheNextFreeSecond) {
    // Another log already holds the second after the start, and something
    // that is no log (a link) the start itself.
    fs::create_directories(temp_.PathOf("logs"));
    const std::string otherText = "\xEF\xBB\xBF[JobSummary]\r\nother";
    const std::string other = temp_.Write("logs/Daily_2024_12_31_23_59_59.log", otherText);
    ASSERT_EQ(::symlink("/nonexistent", temp_.PathOf("logs/Daily_2024_12_31_23_59_58.log").c_str()),
              0);

    const RunLogResult first = WriteRunLog(run_, LogEnvironment());
    ASSERT_TRUE(first.Written()) << first.error;
    // Over the turn of the year.
    EXPECT_EQ(first.path, temp_.PathOf("logs/Daily_2025_01_01_00_00_00.log"));
    const RunLogResult second = WriteRunLog(run_, LogEnvironment());
    ASSERT_TRUE(second.Written()) << second.error;
    EXPECT_EQ(second.path, temp_.PathOf("logs/Daily_2025_01_01_00_00_01.log"));

    EXPECT_EQ(TempDir::Read(other), otherText);
    EXPECT_TRUE(fs::is_symlink(temp_.PathOf("logs/Daily_2024_12_31_23_59_58.log")));
    // Both logs carry the run's own start time.
    EXPECT_NE(TempDir::Read(first.path).find("JobStart=2024 12 31 23 59 58"), std::string::npos);

    // Rotation finds them by the usual pattern: the three newest stay.
    run_.job.limitNumLogfiles = true;
    run_.job.numLogfiles = 3;
    const RunLogResult third = WriteRunLog(run_, LogEnvironment());
    ASSERT_TRUE(third.Written());
    EXPECT_EQ(third.path, temp_.PathOf("logs/Daily_2025_01_01_00_00_02.log"));
    std::set<std::string> logs = Names();
    logs.erase("Daily_2024_12_31_23_59_58.log");  // the link, whatever rotation made of it
    EXPECT_EQ(logs, (std::set<std::string>{"Daily_2025_01_01_00_00_00.log",
                                           "Daily_2025_01_01_00_00_01.log",
                                           "Daily_2025_01_01_00_00_02.log"}));
}

TEST_F(LogWriterSameSecondTest, AnUnwritableDirectoryIsReportedNotSkipped) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any directory";
    fs::create_directories(temp_.PathOf("logs"));
    fs::permissions(temp_.PathOf("logs"), fs::perms::owner_read | fs::perms::owner_exec);
    const RunLogResult result = WriteRunLog(run_, LogEnvironment());
    EXPECT_FALSE(result.Written());
    EXPECT_EQ(result.path, temp_.PathOf("logs/Daily_2024_12_31_23_59_58.log"));
}

}  // namespace
}  // namespace vm
