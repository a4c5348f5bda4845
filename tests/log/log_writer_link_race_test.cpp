// A user who may write in the log directory races every run: the moment a
// run's new log appears, the user moves it away and renames a link to a file
// outside over its name, and does the same to older logs while rotation
// deletes them. The file the links point to must never be written,
// truncated or deleted, and each run's log must be whole in the file the run
// created.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "../engine/recording_run_listener.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "log/log_builder.h"
#include "log/log_file.h"
#include "log/log_path.h"
#include "log/log_writer.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 40;
constexpr std::string_view kOldLogText = "\xEF\xBB\xBF[JobSummary]\r\nold";

// What the two processes share: the run being attacked (-1: none, -2: end),
// and a token the attacker echoes once it has seen the latest change.
struct Shared {
    std::atomic<int> run{-1};
    std::atomic<int> token{0};
    std::atomic<int> echo{0};
    std::atomic<int> swaps{0};
};

// The user's side: moves each regular file at one of the run's names away
// and renames a link to the victim over the name. Runs in a forked child
// that makes only system calls.
[[noreturn]] void Attack(Shared& shared, const std::string& logs, const std::string& stolen,
                         const std::string& victim,
                         const std::vector<std::vector<std::string>>& names) {
    int count = 0;
    const std::string link = logs + ".planted";
    for (;;) {
        const int token = shared.token.load();
        const int run = shared.run.load();
        if (run == -2)
            _exit(0);
        if (run >= 0) {
            for (const std::string& name : names[static_cast<size_t>(run)]) {
                const std::string path = logs + name;
                struct stat info {};
                if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                    continue;
                if (::rename(path.c_str(), (stolen + std::to_string(count++)).c_str()) != 0)
                    continue;
                if (::symlink(victim.c_str(), link.c_str()) == 0 &&
                    ::rename(link.c_str(), path.c_str()) == 0)
                    shared.swaps.fetch_add(1);
            }
        }
        shared.echo.store(token);
    }
}

class LogWriterLinkRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        run_.listener = &listener_;
        run_.job.jobPath = "/jobs/Daily.vmj";
        run_.job.logTarget = CBackupJob::kLogFixedPath;
        run_.job.logFixedPath = temp_.PathOf("logs");
        run_.job.logContent = CBackupJob::kLogSummary;
        run_.job.logFormat = CBackupJob::kLogMachineReadable;
        run_.job.limitNumLogfiles = true;
        run_.job.numLogfiles = 1;
        run_.runOperation = RunOperation::kBackup;
        first_.SetDate(2024, 5, 17);
        first_.SetTime(13, 45, 10);

        logs_ = temp_.MakeDir("logs");
        stolen_ = temp_.MakeDir("stolen");
        references_ = temp_.MakeDir("references");
        victim_ = temp_.Write("victim.txt", "the victim's own content");
        ASSERT_EQ(::chmod(temp_.Path().c_str(), 0755), 0);
        ASSERT_EQ(::stat(victim_.c_str(), &victimBefore_), 0);
    }
    void TearDown() override {
        StopAttacker();
        if (shared_ != nullptr)
            ::munmap(shared_, sizeof(Shared));
    }

    CDateTime StartOf(int run) const { return first_.Add(CDateTimeSpan(60 * run)); }

    // The names each run's attacker watches: the run's own log name and the
    // next ones, and the older logs rotation deletes.
    std::vector<std::vector<std::string>> WatchedNames() const {
        std::vector<std::vector<std::string>> names(kRuns);
        for (int run = 0; run < kRuns; ++run) {
            for (int shift = 0; shift < 3; ++shift)
                names[run].push_back(LogFileName("Daily", StartOf(run).Add(CDateTimeSpan(shift))));
            names[run].insert(names[run].end(), oldLogs_.begin(), oldLogs_.end());
        }
        return names;
    }

    // Forks the attacker: as an ordinary user who owns the log directory
    // when the test runs as root, else as the test's own user.
    void StartAttacker() {
        void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        shared_ = new (memory) Shared;
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        if (uid == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr) << "no user nobody";
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
            for (const std::string& dir : {logs_, stolen_})
                ASSERT_EQ(::chown(dir.c_str(), uid, gid), 0);
        }
        const std::vector<std::vector<std::string>> names = WatchedNames();
        attacker_ = ::fork();
        ASSERT_GE(attacker_, 0);
        if (attacker_ == 0) {
            if (::getuid() == 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0))
                _exit(2);
            Attack(*shared_, logs_, stolen_, victim_, names);
        }
    }
    void StopAttacker() {
        if (attacker_ <= 0)
            return;
        shared_->run.store(-2);
        int status = 0;
        ::waitpid(attacker_, &status, 0);
        attacker_ = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Sets the run under attack and waits until the attacker has seen it.
    void Target(int run) {
        shared_->run.store(run);
        const int token = shared_->token.fetch_add(1) + 1;
        while (shared_->echo.load() != token)
            ::sched_yield();
    }

    // Lays down the older logs for rotation to delete.
    void WriteOldLogs() const {
        for (const std::string& name : oldLogs_) {
            fs::remove(logs_ + name);
            temp_.Write("logs/" + name, kOldLogText);
        }
    }

    // The log as the run writes it, saved once more where nobody else may
    // write.
    std::string ExpectedLog(int run) {
        const std::string path = references_ + std::to_string(run) + ".log";
        EXPECT_EQ(SaveLogText(path, BuildRunLog(run_)), 0);
        return TempDir::Read(path);
    }

    // How many regular files of the directories hold exactly `bytes`.
    static int CopiesOf(const std::string& bytes, const std::vector<std::string>& dirs) {
        int copies = 0;
        for (const std::string& dir : dirs) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                if (entry.symlink_status().type() == fs::file_type::regular &&
                    TempDir::Read(entry.path().string()) == bytes)
                    ++copies;
            }
        }
        return copies;
    }

    void ExpectVictimUntouched() const {
        struct stat now {};
        ASSERT_EQ(::lstat(victim_.c_str(), &now), 0) << "the victim was deleted";
        EXPECT_EQ(TempDir::Read(victim_), "the victim's own content");
        EXPECT_EQ(now.st_ino, victimBefore_.st_ino);
        EXPECT_EQ(now.st_size, victimBefore_.st_size);
        EXPECT_EQ(now.st_nlink, victimBefore_.st_nlink);
        EXPECT_EQ(now.st_mtim.tv_sec, victimBefore_.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, victimBefore_.st_mtim.tv_nsec);
    }

    TempDir temp_{"vm_lograce_"};
    test::RecordingRunListener listener_;
    RunState run_;
    CDateTime first_;
    std::string logs_;
    std::string stolen_;
    std::string references_;
    std::string victim_;
    struct stat victimBefore_ {};
    const std::vector<std::string> oldLogs_ = {"Daily_2020_01_01_00_00_00.log",
                                               "Daily_2020_01_02_00_00_00.log",
                                               "Daily_2020_01_03_00_00_00.log"};
    Shared* shared_ = nullptr;
    pid_t attacker_ = 0;
};

TEST_F(LogWriterLinkRaceTest, LinksRenamedOverLogNamesNeverLeadOut) {
    StartAttacker();
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        run_.statistics.startTime = StartOf(run);
        run_.statistics.endTime = StartOf(run);
        WriteOldLogs();
        Target(run);
        const RunLogResult result = WriteRunLog(run_, LogEnvironment());
        Target(-1);
        ASSERT_TRUE(result.Written()) << result.error;
        EXPECT_EQ(result.path, logs_ + LogFileName("Daily", StartOf(run)));
        ExpectVictimUntouched();
        // Whole, once: at its name, or where the user moved it.
        EXPECT_EQ(CopiesOf(ExpectedLog(run), {logs_, stolen_}), 1);
    }
    EXPECT_TRUE(listener_.Boxes().empty());
    const int swaps = shared_->swaps.load();
    StopAttacker();
    // The race was run: links took the names of logs.
    EXPECT_GT(swaps, 0);
    std::cout << "links renamed over log names: " << swaps << "\n";
}

}  // namespace
}  // namespace vm
