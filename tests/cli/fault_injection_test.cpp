// Runs of the real vaultmoor-cli when things go wrong: a target that runs
// full or is unmounted, the program killed at random moments, a source tree
// that changes while it is read, and sources the program may not read. Each
// one must lose nothing, record every failure and be repaired by the next
// run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli_job_fixture.h"
#include "cli_test_support.h"
#include "engine/run_result.h"
#include "engine/target_check.h"
#include "job/backup_job.h"

namespace vm::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;
constexpr const char* kCopyingStatus = "Backup files from source to target...";

// The four ways a cleanup can look at the target.
struct CleanupMode {
    int files;
    int directories;
};
constexpr CleanupMode kCleanupModes[] = {
    {CBackupJob::kCleanupDeletedFiles, CBackupJob::kCleanupFromIncludes},
    {CBackupJob::kCleanupUnmatchedFiles, CBackupJob::kCleanupFromIncludes},
    {CBackupJob::kCleanupDeletedFiles, CBackupJob::kCleanupFromTarget},
    {CBackupJob::kCleanupUnmatchedFiles, CBackupJob::kCleanupFromTarget},
};

std::string Describe(const CleanupMode& mode) {
    return std::string("Files ") + std::to_string(mode.files) + ", Directories " +
           std::to_string(mode.directories);
}

// The program ended by itself, without a sanitizer report.
void ExpectNoCrash(const CliResult& result) {
    EXPECT_GE(result.exitCode, 0) << "ended by a signal\n" << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(result.err, Not(HasSubstr("runtime error")));
}

size_t Count(const LogFile& log, const char* section, const char* key) {
    const std::optional<std::string> value = Value(log, section, key);
    EXPECT_TRUE(value.has_value()) << section << "/" << key << " missing:\n" << log.bytes;
    return value ? std::stoul(*value) : 0;
}

// Every failure the summary counts is listed with its path, every file of the
// copy and delete lists is either done or listed as failed, and the result
// code says whether there were failures.
void ExpectEveryFailureLogged(const LogFile& log, int exitCode) {
    const size_t accessErrors = Count(log, "BackupSummary", "SourceAccessErrors");
    const size_t backupErrors = Count(log, "BackupSummary", "BackupErrors");
    EXPECT_EQ(Entries(log, "SourceAccessErrors").size(), accessErrors);
    EXPECT_EQ(Entries(log, "BackupErrors").size(), backupErrors);
    EXPECT_EQ(Entries(log, "BackupActions").size(), Count(log, "BackupSummary", "CopiedFiles"));
    EXPECT_EQ(Count(log, "BackupSummary", "CopiedFiles") + backupErrors,
              Count(log, "BackupSummary", "FilesToCopy"));
    for (const LogEntry& entry : Entries(log, "BackupErrors"))
        EXPECT_NE(entry.at("BackupResult"), "0") << entry.at("Source");
    // A run that ended at its target did not reach its cleanup, and says so
    // above the failures of its files.
    if (exitCode == kResultTargetChanged) {
        EXPECT_EQ(Value(log, "JobSummary", "BackupResult"), std::to_string(exitCode));
        return;
    }
    size_t cleanupErrors = 0;
    if (HasSection(log, "CleanupSummary")) {
        cleanupErrors = Count(log, "CleanupSummary", "CleanupErrors");
        EXPECT_EQ(Entries(log, "CleanupErrors").size(), cleanupErrors);
        EXPECT_EQ(Entries(log, "CleanupActions").size(),
                  Count(log, "CleanupSummary", "DeletedFiles"));
        EXPECT_EQ(Count(log, "CleanupSummary", "DeletedFiles") + cleanupErrors,
                  Count(log, "CleanupSummary", "FilesToDelete"));
    }
    EXPECT_EQ(Value(log, "JobSummary", "BackupResult"), std::to_string(exitCode));
    const bool failures = accessErrors + backupErrors + cleanupErrors > 0;
    EXPECT_EQ(exitCode, failures ? kResultErrors : kResultNoError) << log.bytes;
}

// The paths below `dir` that are temporary copies.
std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    for (const std::string& name : ListTree(dir)) {
        if (name.find(".vmtmp-") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// A file's content: its name, a version, and filler up to `size` bytes, so a
// truncated or mixed-up copy never passes for the real one.
std::string Content(const std::string& name, int version, size_t size) {
    std::string text = name + " v" + std::to_string(version) + "\n";
    text.resize(std::max(size, text.size()), static_cast<char>('a' + version % 26));
    return text;
}

class FaultTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        job_.cleanupFiles = CBackupJob::kCleanupUnmatchedFiles;
        job_.cleanupDirectories = CBackupJob::kCleanupFromTarget;
    }

    // Logs outside the target, for targets that cannot hold them.
    void LogOutsideTheTarget() {
        job_.logTarget = CBackupJob::kLogFixedPath;
        job_.logFixedPath = tree_.Dir("logs");
    }
    LogFile Log() const {
        const std::string dir =
            job_.logTarget == CBackupJob::kLogFixedPath ? job_.logFixedPath : dst_;
        const std::string path = NewestLog(dir, "Nightly");
        EXPECT_FALSE(path.empty()) << "no log in " << dir;
        return ReadLog(path);
    }

    // The copy holds exactly the source tree: the same names, bytes and
    // times, and nothing else.
    void ExpectMirror() {
        EXPECT_EQ(Contents(Copy(), true), Contents(src_, true));
        EXPECT_THAT(Temporaries(dst_), ::testing::IsEmpty());
    }
};

// --- A target that runs full ---------------------------------------------------

TEST_F(FaultTest, AFullTargetKeepsEveryEarlierCopyAndTheNextRunCompletesTheMirror) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a size-limited tmpfs as the target";
#else
    SmallFileSystem target(dst_, "2m");
    if (!target.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(target.Error());
    job_.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
    LogOutsideTheTarget();
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("d" + std::to_string(i / 4) + "/f" + std::to_string(i) + ".bin");
        Source(names.back(), Content(names.back(), 1, 160 * kKiB));
    }
    ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);

    // Every file doubles: the new copies fill the target part way through.
    for (const std::string& name : names)
        Source(name, Content(name, 2, 320 * kKiB), kSourceTime + 10);
    Source("new.bin", Content("new.bin", 2, 300 * kKiB), kSourceTime + 10);
    const CliResult full = Run({"-b", "-c"});
    ExpectNoCrash(full);
    EXPECT_EQ(full.exitCode, kResultErrors) << full.err;
    const LogFile log = Log();
    ExpectEveryFailureLogged(log, full.exitCode);
    const std::map<std::string, LogEntry> failed = EntriesBySource(log, "BackupErrors");
    EXPECT_FALSE(failed.empty());
    EXPECT_FALSE(Entries(log, "BackupActions").empty()) << "the target filled before any copy";
    for (const auto& [source, entry] : failed)
        EXPECT_EQ(entry.at("BackupResult"), std::to_string(ENOSPC)) << source;
    for (const std::string& name : names) {
        const bool replaced = !failed.contains(src_ + name);
        EXPECT_EQ(ReadFile(Copy(name)),
                  Content(name, replaced ? 2 : 1, replaced ? 320 * kKiB : 160 * kKiB))
            << name;
        EXPECT_EQ(TimeOf(Copy(name)), replaced ? kSourceTime + 10 : kSourceTime) << name;
    }
    EXPECT_THAT(Temporaries(dst_), ::testing::IsEmpty());

    ASSERT_TRUE(target.Resize("8m"));
    const CliResult next = Run({"-b", "-c"});
    EXPECT_EQ(next.exitCode, kResultNoError) << next.err;
    ExpectMirror();
#endif
}

// --- Killed at random moments ------------------------------------------------------

// A source tree that changes between runs: files are rewritten (new bytes,
// size and time), deleted and added, and a whole directory goes and another
// comes. The same seed gives the same changes.
class ChangingTree {
public:
    ChangingTree(std::string root, unsigned seed) : root_(std::move(root)), random_(seed) {}

    void Populate() {
        for (int d = 0; d < 8; ++d)
            AddDirectory();
    }

    void Change() {
        ++round_;
        std::vector<std::string> kept;
        for (const std::string& name : files_) {
            const unsigned roll = random_() % 100;
            if (roll < 5) {
                fs::remove(root_ + name);
            } else {
                if (roll < 25)
                    Write(name);
                kept.push_back(name);
            }
        }
        files_ = std::move(kept);
        for (int i = 0; i < 12; ++i)
            Write(directories_[random_() % directories_.size()] + "new" + std::to_string(next_++));
        // One directory goes with everything in it, another comes.
        const size_t gone = random_() % directories_.size();
        fs::remove_all(root_ + directories_[gone]);
        std::erase_if(
            files_, [&](const std::string& name) { return name.starts_with(directories_[gone]); });
        directories_.erase(directories_.begin() + static_cast<std::ptrdiff_t>(gone));
        AddDirectory();
    }

private:
    void AddDirectory() {
        const std::string dir = "d" + std::to_string(next_++) + "/";
        directories_.push_back(dir);
        fs::create_directories(root_ + dir + "sub");
        for (int f = 0; f < 25; ++f)
            Write(dir + (f % 5 == 0 ? "sub/" : "") + "f" + std::to_string(f));
    }

    // Mostly small files and some of up to a MiB and more, so that kills
    // also land inside copies.
    void Write(const std::string& name) {
        const size_t size =
            random_() % 20 == 0 ? 256 * kKiB + random_() % kMiB : 1 + random_() % (16 * kKiB);
        WriteFile(root_ + name, Content(name, round_, size));
        SetTime(root_ + name, kSourceTime + round_ * 10);
        if (std::find(files_.begin(), files_.end(), name) == files_.end())
            files_.push_back(name);
    }

    std::string root_;
    std::mt19937 random_;
    std::vector<std::string> directories_;
    std::vector<std::string> files_;
    int round_ = 0;
    int next_ = 0;
};

unsigned EnvironmentNumber(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<unsigned>(std::stoul(text)) : fallback;
}

// Each round changes the source tree, starts a backup-and-cleanup run, kills
// it with SIGKILL at a random moment within the time a whole run takes, and
// checks that every file under a real name in the target is a complete copy
// (the earlier one or the new one). The normal run after it must leave an
// exact mirror and no temporary file. VM_KILL_ITERATIONS sets the number of
// kills (bench/kill_loop.sh runs 50), VM_KILL_SEED repeats a sequence.
TEST_F(FaultTest, KilledAtRandomMomentsTheNextRunAlwaysLeavesAnExactMirror) {
    const unsigned iterations = EnvironmentNumber("VM_KILL_ITERATIONS", 5);
    const unsigned seed = EnvironmentNumber("VM_KILL_SEED", std::random_device{}());
    SCOPED_TRACE("VM_KILL_SEED=" + std::to_string(seed));
    ChangingTree tree(src_, seed);
    std::mt19937 random(seed);
    tree.Populate();
    ASSERT_EQ(Run({"-b", "-c"}).exitCode, kResultNoError);

    // How long a run over one round of changes takes, unhindered: the
    // longest such run seen so far.
    std::chrono::microseconds runTime{0};
    const auto timedRun = [&] {
        const Clock::time_point start = Clock::now();
        const CliResult result = Run({"-b", "-c"});
        runTime = std::max(
            runTime, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
        return result;
    };
    tree.Change();
    ASSERT_EQ(timedRun().exitCode, kResultNoError);
    ExpectMirror();

    // Only kills that meet the program running count. A run that ended
    // before its moment (it had less to do) narrows the span the next moment
    // is drawn from; every kill widens it again.
    unsigned kills = 0;
    unsigned attempts = 0;
    std::chrono::microseconds span = runTime;
    while (kills < iterations && attempts < 3 * iterations && !HasFailure()) {
        ++attempts;
        SCOPED_TRACE("attempt " + std::to_string(attempts));
        const CleanupMode& mode = kCleanupModes[attempts % std::size(kCleanupModes)];
        job_.cleanupFiles = mode.files;
        job_.cleanupDirectories = mode.directories;
        tree.Change();
        const std::map<std::string, std::string> before = Contents(Copy(), true);
        const std::map<std::string, std::string> sources = Contents(src_, true);

        ASSERT_TRUE(job_.Save(jobPath_, false));
        CliProcess process({"-b", "-c", jobPath_}, Environment());
        ASSERT_TRUE(process.Started());
        const std::chrono::microseconds moment(
            std::uniform_int_distribution<std::int64_t>(0, span.count())(random));
        std::this_thread::sleep_for(moment);
        process.Kill();
        const CliResult killed = process.Finish();
        EXPECT_THAT(killed.err, Not(HasSubstr("Sanitizer")));
        if (killed.exitCode == -1) {
            ++kills;
            span = std::min(runTime, span * 5 / 4);
        } else {
            EXPECT_EQ(killed.exitCode, kResultNoError) << killed.err;
            span = std::max(moment, std::chrono::microseconds(1000));
        }

        for (const auto& [name, value] : Contents(Copy(), true)) {
            if (name.back() == '/' || name.find(".vmtmp-") != std::string::npos)
                continue;
            const auto old = before.find(name);
            const auto now = sources.find(name);
            EXPECT_TRUE((old != before.end() && old->second == value) ||
                        (now != sources.end() && now->second == value))
                << name << " is neither its earlier copy nor a copy of its source";
        }

        const CliResult next = timedRun();
        ExpectNoCrash(next);
        ASSERT_EQ(next.exitCode, kResultNoError) << next.err;
        ExpectMirror();
    }
    EXPECT_EQ(kills, iterations) << "the runs ended before their moments";
    std::cout << "kill loop: " << kills << " kills during " << attempts
              << " runs (VM_KILL_SEED=" << seed << "), moments up to " << runTime.count() / 1000
              << " ms after a run's start; "
              << (HasFailure() ? "FAILED" : "the target was an exact mirror after every next run")
              << std::endl;
}

// --- A source tree that changes during the run -----------------------------------------

// Changes a tree over and over until stopped: files appear (written in
// several steps), vanish, grow in place and are replaced by renaming another
// file over them; directories appear with files and vanish with everything in
// them. Each change gives its file a new time in whole seconds, later than
// any time the system clock gives it while it is being written, so that a
// copy of a file that was changed part way is never as new as the file.
class SourceMutator {
public:
    SourceMutator(std::string root, std::string scratch, unsigned seed)
        : root_(std::move(root)),
          scratch_(std::move(scratch)),
          random_(seed),
          time_(std::time(nullptr) + 86400) {
        for (int d = 0; d < 6; ++d)
            AddDirectory();
    }
    ~SourceMutator() { Stop(); }

    void Start() {
        stop_ = false;
        thread_ = std::thread([this] {
            while (!stop_)
                ChangeOnce();
        });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int Changes() const { return changes_; }

private:
    void ChangeOnce() {
        ++changes_;
        switch (random_() % 8) {
            case 0:
            case 1:
                Write(RandomDirectory() + "n" + std::to_string(next_++), 3);
                break;
            case 2:
                if (const std::string name = RandomFile(); !name.empty()) {
                    fs::remove(root_ + name);
                    std::erase(files_, name);
                }
                break;
            case 3:
            case 4:
                if (const std::string name = RandomFile(); !name.empty())
                    Write(name, 2, true);
                break;
            case 5:
                if (const std::string name = RandomFile(); !name.empty()) {
                    const std::string other = scratch_ + "replacement";
                    WriteFile(other, Content(name, changes_, 1 + random_() % (64 * kKiB)));
                    SetTime(other, ++time_);
                    fs::rename(other, root_ + name);
                }
                break;
            case 6:
                if (directories_.size() < 12)
                    AddDirectory();
                break;
            default:
                if (directories_.size() > 2) {
                    const size_t gone = random_() % directories_.size();
                    fs::remove_all(root_ + directories_[gone]);
                    std::erase_if(files_, [&](const std::string& name) {
                        return name.starts_with(directories_[gone]);
                    });
                    directories_.erase(directories_.begin() + static_cast<std::ptrdiff_t>(gone));
                }
                break;
        }
    }

    void AddDirectory() {
        const std::string dir = "m" + std::to_string(next_++) + "/";
        directories_.push_back(dir);
        fs::create_directories(root_ + dir);
        for (int f = 0; f < 8; ++f)
            Write(dir + "f" + std::to_string(f), 1);
    }

    // Writes (or appends) a few blocks, one at a time, then sets the time.
    void Write(const std::string& name, int blocks, bool append = false) {
        std::ofstream file(root_ + name,
                           std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        for (int b = 0; b < blocks; ++b) {
            file << Content(name, changes_, 1 + random_() % (48 * kKiB));
            file.flush();
        }
        file.close();
        SetTime(root_ + name, ++time_);
        if (!append)
            files_.push_back(name);
    }

    std::string RandomDirectory() { return directories_[random_() % directories_.size()]; }
    std::string RandomFile() { return files_.empty() ? "" : files_[random_() % files_.size()]; }

    std::string root_;
    std::string scratch_;
    std::mt19937 random_;
    std::time_t time_;
    std::vector<std::string> directories_;
    std::vector<std::string> files_;
    int next_ = 0;
    std::atomic<int> changes_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(FaultTest, ASourceTreeChangingDuringTheRunGivesLoggedFailuresAndConvergesAfterwards) {
#ifdef _WIN32
    GTEST_SKIP() << "the changes assume POSIX semantics: Windows refuses to delete or replace "
                    "a file that the runner holds open";
#endif
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    SourceMutator mutator(src_, tree_.Dir("scratch"), seed);
    ASSERT_EQ(Run({"-b", "-c"}).exitCode, kResultNoError);

    for (const CleanupMode& mode : kCleanupModes) {
        SCOPED_TRACE(Describe(mode));
        job_.cleanupFiles = mode.files;
        job_.cleanupDirectories = mode.directories;
        const int changesBefore = mutator.Changes();
        mutator.Start();
        const CliResult during = Run({"-b", "-c"});
        mutator.Stop();
        ExpectNoCrash(during);
        ExpectEveryFailureLogged(LatestLog(), during.exitCode);
        EXPECT_GT(mutator.Changes(), changesBefore + 10)
            << "the tree hardly changed during the run";

        const CliResult after = Run({"-b", "-c"});
        ExpectNoCrash(after);
        EXPECT_EQ(after.exitCode, kResultNoError) << after.err << LatestLog().bytes;
        ExpectMirror();
    }
}

// A file that becomes a directory, and a directory that becomes a file:
// neither copy may block the new one for good.
TEST_F(FaultTest, AFileReplacedByADirectoryAndBackIsMirroredInEveryCleanupMode) {
    for (const CleanupMode& mode : kCleanupModes) {
        SCOPED_TRACE(Describe(mode));
        job_.cleanupFiles = mode.files;
        job_.cleanupDirectories = mode.directories;
        fs::remove_all(src_);
        fs::remove_all(Copy());
        tree_.Dir("src");
        Source("was_file");
        Source("was_dir/inner.txt");
        ASSERT_EQ(Run({"-b", "-c"}).exitCode, kResultNoError);

        fs::remove(src_ + "was_file");
        Source("was_file/inner.txt");
        fs::remove_all(src_ + "was_dir");
        Source("was_dir");
        // The first run may only clear the way; the second must finish.
        ExpectNoCrash(Run({"-b", "-c"}));
        const CliResult second = Run({"-b", "-c"});
        EXPECT_EQ(second.exitCode, kResultNoError) << LatestLog().bytes;
        ExpectMirror();
    }
}

// --- Sources the program may not read --------------------------------------------------

#ifndef _WIN32

// Runs the program as "nobody" on a tree open to everybody.
class UnprivilegedTest : public FaultTest {
protected:
    void SetUp() override {
        FaultTest::SetUp();
        std::string why;
        const std::optional<CliUser> user = UnprivilegedUser(Environment(), why);
        if (!user)
            GTEST_SKIP() << why;
        user_ = *user;
        for (const std::string& dir : {tree_.Root(), dst_, config_, tree_.Dir("jobs")})
            chmod(dir.c_str(), 0777);
    }

    CliResult RunUnprivileged(std::vector<std::string> args) {
        EXPECT_TRUE(job_.Save(jobPath_, false));
        args.push_back(jobPath_);
        CliProcess process(args, Environment(), user_);
        return process.Finish();
    }

    CliUser user_{};
};

TEST_F(UnprivilegedTest, UnreadableSourcesAreLoggedAsErrorsAndTheirCopiesStay) {
    const std::vector<std::string> protectedCopies = {
        "secret.txt", "locked/a.txt", "locked/sub/b.txt", "listonly/c.txt", "searchonly/d.txt"};
    for (const std::string& name : protectedCopies)
        Source(name, name);
    Source("open/readable.txt", "v1");
    Source("open/gone.txt");
    const CliResult first = RunUnprivileged({"-b"});
    ASSERT_EQ(first.exitCode, kResultNoError) << first.err;
    const std::map<std::string, std::string> copies = Contents(Copy());

    Source("open/readable.txt", "v2", kSourceTime + 10);
    std::remove((src_ + "open/gone.txt").c_str());
    Source("secret.txt", "newer secret", kSourceTime + 10);
    Source("secret_new.txt", "never copied");
    for (const auto& [name, mode] : std::map<std::string, mode_t>{{"secret.txt", 0},
                                                                  {"secret_new.txt", 0},
                                                                  {"locked", 0},
                                                                  {"listonly", 0444},
                                                                  {"searchonly", 0111}})
        chmod((src_ + name).c_str(), mode);

    for (const CleanupMode& mode : kCleanupModes) {
        SCOPED_TRACE(Describe(mode));
        job_.cleanupFiles = mode.files;
        job_.cleanupDirectories = mode.directories;
        const std::string gone = WriteFile(Copy("open/gone.txt"), "x");
        const CliResult result = RunUnprivileged({"-b", "-c"});
        ExpectNoCrash(result);
        EXPECT_EQ(result.exitCode, kResultErrors) << result.err;
        const LogFile log = LatestLog();
        ExpectEveryFailureLogged(log, result.exitCode);

        std::set<std::string> accessErrors;
        for (const LogEntry& entry : Entries(log, "SourceAccessErrors")) {
            accessErrors.insert(entry.at("SourceDirectory").substr(src_.size()));
            EXPECT_EQ(entry.at("AccessResult"), std::to_string(EACCES));
        }
        EXPECT_EQ(accessErrors,
                  (std::set<std::string>{"listonly/c.txt", "locked/", "searchonly/"}));
        std::set<std::string> backupErrors;
        for (const LogEntry& entry : Entries(log, "BackupErrors")) {
            backupErrors.insert(entry.at("Source").substr(src_.size()));
            EXPECT_EQ(entry.at("BackupResult"), std::to_string(EACCES));
        }
        EXPECT_EQ(backupErrors, (std::set<std::string>{"secret.txt", "secret_new.txt"}));

        for (const std::string& name : protectedCopies)
            EXPECT_EQ(ReadFile(Copy(name)), copies.at(name)) << name;
        EXPECT_EQ(ReadFile(Copy("open/readable.txt")), "v2");
        EXPECT_FALSE(Exists(gone)) << "the cleanup did not run";
    }
}
#endif

// --- A target that goes away ---------------------------------------------------------------

TEST_F(FaultTest, ATargetUnmountedDuringACopyEndsTheRunAndLeavesTheSourcesAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a tmpfs to unmount under the run";
#else
    SmallFileSystem target(dst_, "512m");
    if (!target.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(target.Error());
    LogOutsideTheTarget();
    for (int f = 0; f < 200; ++f)
        Source("b/f" + std::to_string(f), Content("f", 1, 4 * kKiB));
    ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);

    // A large file first in the copy list, then every other file again.
    Source("a/big.bin", Content("big", 1, 96 * kMiB), kSourceTime + 10);
    for (int f = 0; f < 200; ++f)
        Source("b/f" + std::to_string(f), Content("f", 2, 4 * kKiB), kSourceTime + 10);
    const std::map<std::string, std::string> sources = Contents(src_, true);

    ASSERT_TRUE(job_.Save(jobPath_, false));
    CliProcess process({"-b", "-c", jobPath_}, Environment());
    ASSERT_TRUE(process.WaitForOutput(kCopyingStatus, std::chrono::seconds(60)));
    // Once the large file's copy has begun, the target directories are all
    // there; a target gone before that would leave a plain directory that
    // takes the copies as well as any.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (NamesContaining(Copy("a/"), ".vmtmp-").empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(target.Detach());
    const CliResult result = process.Finish();

    // The target's path leads to the directory below the mount point now:
    // the run ends at its target, without a cleanup there.
    ExpectNoCrash(result);
    EXPECT_EQ(result.exitCode, kResultTargetChanged) << result.err;
    const LogFile log = Log();
    ExpectEveryFailureLogged(log, result.exitCode);
    EXPECT_GE(Entries(log, "BackupErrors").size(), 200u) << log.bytes;
    // The cleanup never began.
    EXPECT_EQ(Value(log, "CleanupSummary", "FilesToDelete"), "-1") << log.bytes;
    EXPECT_EQ(Value(log, "CleanupSummary", "DeletedFiles"), "0") << log.bytes;
    EXPECT_NE(log.bytes.find(TargetChangedMessage(dst_)), std::string::npos) << log.bytes;
    EXPECT_TRUE(Contents(src_, true) == sources) << "the source tree changed";
#endif
}

}  // namespace
}  // namespace vm::test
