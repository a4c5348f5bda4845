/*
 * Tests WriteRunLog and SaveLogText against a backup run set up by the fixture. The run's job
 * writes a machine-readable summary and its error list into a fixed directory that does not exist
 * yet, and the run holds one access error whose path contains a byte that is not UTF-8 and a CR
 * LF. Each test varies one thing: the log target, the run options, the result code, the count
 * limit or the log path. It then checks the returned RunLogResult, the bytes or names on disk, and
 * the message boxes the recording listener caught.
 */
#include "log/log_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "../engine/recording_run_listener.h"
#include "base/text_id.h"
#include "engine/run_options.h"
#include "engine/run_result.h"
#include "engine/run_state.h"
#include "log/log_builder.h"
#include "log/log_file.h"
#include "platform/error_codes.h"
#include "platform/text_convert.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::RecordingRunListener;

// UTF-8 byte order mark that every saved log starts with, even one with no elements.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

class LogWriterTest : public ::testing::Test {
protected:
    // The start time names the log: the job file's stem plus year_month_day_hour_minute_second, so
    // here Daily_2024_05_17_13_45_10.log.
    void SetUp() override {
        run_.listener = &listener_;
        run_.job.jobPath = "/jobs/Daily.vmj";
        run_.job.logTarget = CBackupJob::kLogFixedPath;
        // Two levels that do not exist yet, so a written log shows that missing directories are
        // created.
        run_.job.logFixedPath = temp_.PathOf("logs/sub");
        run_.job.logContent = CBackupJob::kLogSummary | CBackupJob::kLogErrors;
        run_.job.logFormat = CBackupJob::kLogMachineReadable;
        run_.job.limitNumLogfiles = false;
        run_.runOperation = RunOperation::kBackup;
        run_.statistics.startTime.SetDate(2024, 5, 17);
        run_.statistics.startTime.SetTime(13, 45, 10);
        run_.statistics.endTime = run_.statistics.startTime;
        ENTRY failed;
        // A 0xFF byte and a CR LF in the name; the log must show them escaped as \xFF\x0D\x0A so
        // the text stays valid UTF-8 and one line.
        failed.Path = "/home/u/b\xFF\r\n.txt";
        failed.Result = EACCES;
        run_.accessErrorList.InsertOrReplace(failed);
    }
    // Lists only the entries directly in the directory; directory_iterator throws if the directory
    // is missing.
    std::set<std::string> Names(const std::string& directory) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempDir temp_{"vm_logwrite_"};
    RecordingRunListener listener_;
    RunState run_;
};

TEST_F(LogWriterTest, WritesBomAndCrLfBetweenElementsIntoANewDirectory) {
    const RunLogResult result = WriteRunLog(run_, LogEnvironment());
    EXPECT_TRUE(result.Written());
    EXPECT_EQ(result.path, temp_.PathOf("logs/sub/Daily_2024_05_17_13_45_10.log"));

    const std::string bytes = TempDir::Read(result.path);
    ASSERT_TRUE(bytes.starts_with(kBom));
    // Elements are joined by CR LF rather than ended by it, so nothing follows the last one.
    EXPECT_FALSE(bytes.ends_with("\n"));
    const std::string text = bytes.substr(kBom.size());
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_TRUE(text.starts_with("[JobSummary]\r\nJobName=Daily\r\n"));
    // The file name's undecodable byte and line break are shown escaped.
    EXPECT_TRUE(
        text.ends_with("[SourceAccessErrors]\r\nSourceDirectory_0=/home/u/b\\xFF\\x0D\\x0A.txt\r\n"
                       "AccessResult_0=13"))
        << text;
    EXPECT_TRUE(listener_.Boxes().empty());
}

TEST_F(LogWriterTest, SavedBytesAreTheElementsJoined) {
    const std::string path = temp_.PathOf("plain.log");
    // An empty element gives an empty line and a CR LF inside an element is kept as is, but a lone
    // 0xFF byte is escaped; 0 means saved.
    ASSERT_EQ(SaveLogText(path, {"a", "", "b\r\nc", "\xFF"}), 0);
    EXPECT_EQ(TempDir::Read(path), std::string(kBom) + "a\r\n\r\nb\r\nc\r\n\\xFF");
    // With no elements the file holds only the byte order mark.
    ASSERT_EQ(SaveLogText(path, {}), 0);
    EXPECT_EQ(TempDir::Read(path), kBom);
}

TEST_F(LogWriterTest, NoLoggingWritesNothing) {
    run_.job.logTarget = CBackupJob::kLogNone;
    const RunLogResult result = WriteRunLog(run_, LogEnvironment());
    EXPECT_FALSE(result.Written());
    EXPECT_TRUE(result.path.empty());
    EXPECT_FALSE(fs::exists(temp_.PathOf("logs")));
}

TEST_F(LogWriterTest, FailureToSaveIsReportedUnlessQuiet) {
    // A plain file named "logs" blocks creating "logs/sub", which fails with ENOTDIR in every
    // case.
    temp_.Write("logs", "a file where the directory should be");
    const struct {
        RunOptions options;
        bool boxShown;
    } cases[] = {
        {RunOptions::kNone, true}, {RunOptions::kQuiet, false}, {RunOptions::kPowerOff, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Bits(c.options));
        RecordingRunListener listener;
        // A fresh listener per case so boxes from earlier cases are not counted.
        run_.listener = &listener;
        run_.runOptions = c.options;
        const RunLogResult result = WriteRunLog(run_, LogEnvironment());
        EXPECT_FALSE(result.Written());
        EXPECT_EQ(result.error, ENOTDIR);
        const std::vector<RecordingRunListener::Box> expected = {
            {"Can't save the log file. System message was:\nNot a directory",
             TextId::kCaptionError}};
        EXPECT_EQ(listener.Boxes(), c.boxShown ? expected : decltype(expected){});
    }
}

// Five Daily logs plus the new one make six; with a limit of three, the new log and the two newest
// old ones stay, while Other_ is kept because it belongs to another job.
TEST_F(LogWriterTest, RotationKeepsTheNewestIncludingTheNewLog) {
    const std::string logs = temp_.PathOf("logs/sub/");
    for (const char* name : {"Daily_2024_05_01_00_00_00.log", "Daily_2024_04_01_00_00_00.log",
                             "Daily_2024_03_01_00_00_00.log", "Daily_2024_02_01_00_00_00.log",
                             "Daily_2024_01_01_00_00_00.log", "Other_2020_01_01_00_00_00.log"}) {
        temp_.Write(std::string("logs/sub/") + name, "\xEF\xBB\xBF[JobSummary]\r\nold");
    }
    run_.job.limitNumLogfiles = true;
    run_.job.numLogfiles = 3;
    ASSERT_TRUE(WriteRunLog(run_, LogEnvironment()).Written());
    EXPECT_EQ(Names(logs), (std::set<std::string>{
                               "Daily_2024_05_17_13_45_10.log", "Daily_2024_05_01_00_00_00.log",
                               "Daily_2024_04_01_00_00_00.log", "Other_2020_01_01_00_00_00.log"}));

    // Without the limit nothing is removed.
    run_.job.limitNumLogfiles = false;
    // A new start time gives a new name, so the four logs left plus the new one make five.
    run_.statistics.startTime.SetTime(14, 0, 0);
    ASSERT_TRUE(WriteRunLog(run_, LogEnvironment()).Written());
    EXPECT_EQ(Names(logs).size(), 5u);
}

// A NUL would cut the path short: nothing is made at the part before it.
// A run refused for such a path writes no log and shows nothing more; any
// other run reports the log it cannot save.
TEST_F(LogWriterTest, APathWithANulIsNeverCutShort) {
    // "logs" followed by a NUL and an "x"; cutting at the NUL would make "logs" itself.
    run_.job.logFixedPath = temp_.PathOf("logs") + std::string("\0x", 2);
    const struct {
        int resultCode;
        int error;
        size_t boxes;
    } cases[] = {{0, err::kInvalidName, 1}, {kResultInvalidPath, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resultCode);
        RecordingRunListener listener;
        run_.listener = &listener;
        run_.resultCode = c.resultCode;
        const RunLogResult result = WriteRunLog(run_, LogEnvironment());
        EXPECT_FALSE(result.Written());
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.path.empty(), c.error == 0);
        EXPECT_EQ(listener.Boxes().size(), c.boxes);
        // Not even "logs" may exist in the temporary directory.
        EXPECT_TRUE(Names(temp_.Path()).empty());
    }
}

}  // namespace
}  // namespace vm
