// The compressed-job parts of a run over an archive engine that keeps its
// archives in memory: member comparison, member cleanup with its results,
// and the archive progress.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/archive/archive_checker.h"
#include "engine/archive/archive_cleanup.h"
#include "engine/archive/archive_list.h"
#include "engine/archive/archive_progress.h"
#include "engine/archive/archive_result.h"
#include "engine/archive/file_packer.h"
#include "engine/file_deleter.h"
#include "engine/recording_run_listener.h"
#include "engine/run_options.h"
#include "engine/run_state.h"
#include "engine/scan_test_tree.h"
#include "engine/target_mapping.h"
#include "engine/target_scanner.h"
#include "platform/file_system.h"
#include "support/native_path.h"

namespace vm {
namespace {

// The member-state tests compare against these target_state values, and the member scan compares
// against source_state values.
constexpr std::int32_t kMissing = target_state::kMissing;
constexpr std::int32_t kOutdated = target_state::kOutdated;
constexpr std::int32_t kDifferent = target_state::kDifferent;
constexpr std::int32_t kUpToDate = target_state::kUpToDate;

// A fixed date whose second alone varies, so each case's time comparison comes down to seconds.
// For example, TimeAt(9) is older than TimeAt(11).
CDateTime TimeAt(int second) {
    CDateTime time;
    time.SetDate(2024, 3, 5);
    time.SetTime(10, 20, second);
    return time;
}

// Archives as member lists in memory. Listing an archive that is not there
// or is unreadable fails; a delete removes the listed members unless told
// to fail.
class FakeArchiveEngine : public CArchiveEngine {
public:
    // Member lists keyed by the absolute archive path. An "l" copies the list into files_, and "d"
    // and "a" edit it in place.
    std::map<std::string, std::vector<ArchiveFileInfo>> archives;
    // Archives whose listing fails even though they are in `archives`. This lets a listing fail
    // only after a delete has run.
    std::set<std::string> unreadable;
    // Returned by every "d" call whether or not members were removed, so a failing code can come
    // with members gone or with members kept.
    int deleteExitCode = 0;
    bool deleteRemoves = true;
    // Each entry is "<command> <archive>", with an empty archive part when no absolute path was
    // passed.
    std::vector<std::string> commands;  // the command and archive of each call

    void SetCallback(ArchiveProgressCallback) override {}

    // The command is the first argument. An argument starting with '@' names a list file of member
    // names. Any other argument that is an absolute path is taken as the archive, and the last
    // such one wins.
    int CmdExec(const std::string& currentDirectory, const std::vector<std::string>& arguments,
                const std::string&) override {
        const std::string& command = arguments.front();
        std::string archive;
        std::vector<std::string> names;
        for (const std::string& argument : arguments) {
            if (argument.starts_with("@"))
                names = ListedNames(argument.substr(1));
            else if (test::Utf8Path(argument).is_absolute())
                archive = argument;
        }
        commands.push_back(command + " " + archive);
        if (command == "l") {
            // Cleared before the check, so a failed listing leaves no members from an earlier one.
            files_.clear();
            if (!archives.contains(archive) || unreadable.contains(archive))
                return exit_code::kFatalError;
            files_ = archives[archive];
            return 0;
        }
        // Members are matched by exact path against the list file's names. With deleteRemoves
        // false the archive keeps every member, but the call still returns deleteExitCode.
        if (command == "d" && deleteRemoves) {
            std::erase_if(archives[archive], [&](const ArchiveFileInfo& info) {
                return std::find(names.begin(), names.end(), info.path) != names.end();
            });
        }
        // Each added name becomes a 1-byte member at TimeAt(0). A name already present is appended
        // again, not merged.
        if (command == "a") {
            for (const std::string& name : names)
                archives[archive].push_back({name, false, false, 1, TimeAt(0)});
        }
        (void)currentDirectory;
        // Only a delete can fail here. Listings fail through the early return above, and adds
        // always succeed.
        return command == "d" ? deleteExitCode : 0;
    }

    bool HasEncryptedHeader() const override { return false; }
    size_t GetNumFiles() const override { return files_.size(); }
    const ArchiveFileInfo& GetFileInfo(size_t index) const override { return files_[index]; }
    void ClearFileInfo() override { files_.clear(); }
    // No failures are ever reported, so failure_ is never read through a valid index.
    size_t GetNumFailures() const override { return 0; }
    const ArchiveFailureInfo& GetFailureInfo(size_t) const override { return failure_; }
    void ClearFailureInfo() override {}

private:
    // Keeps lines of at least three characters that start with a quote, and takes the text up to
    // the next quote. For example, "gone.txt" in quotes yields gone.txt. A line with no closing
    // quote yields the rest of the line.
    static std::vector<std::string> ListedNames(const std::string& listFile) {
        std::vector<std::string> names;
        std::ifstream in(test::Utf8Path(listFile), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (line.size() >= 3 && line.front() == '"')
                names.push_back(line.substr(1, line.find('"', 1) - 1));
        }
        return names;
    }

    // The members of the last successful "l"; GetNumFiles and GetFileInfo read from it.
    std::vector<ArchiveFileInfo> files_;
    ArchiveFailureInfo failure_;
};

// A compressed job backing up src/ into archives in dst/ (layout below the
// common root, no directory level), with a real source tree.
class ArchivePhasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before any step runs on a tree that could not be made.
        ASSERT_TRUE(tree_.Ok());
        src_ = tree_.Dir("src");
        dst_ = tree_.Dir("dst");
        run_.listener = &listener_;
        // Archives sit below the target in the source's layout relative to src_, with no
        // directory-level grouping. So src/a.txt and src/b.txt share dst/-Files-.zip, and
        // src/sub/c.txt goes to dst/sub/-Files-.zip.
        run_.job.subdirectories = CBackupJob::kLayoutBelowCommonRoot;
        run_.job.compressionEnable = true;
        run_.job.granularityEnable = false;
        run_.job.directories.AddInclude(src_);
        run_.targetRoot = dst_;
    }
    // Runs before any fixture member is destroyed, so the packers built on engine_ are released
    // while engine_ still exists.
    void TearDown() override { DestroyPackers(run_); }

    CTargetMapping Mapping() const {
        // src_ is the common root, so target paths repeat only what lies below src/.
        return CTargetMapping(TargetLayout::FromJob(run_.job), dst_, src_);
    }

    // A source file that the scan selected.
    void Selected(const std::string& relative) {
        // The file is created on disk and then inserted with time TimeAt(10) and size 1. Selecting
        // the same name twice replaces the entry.
        ENTRY entry;
        entry.Path = tree_.File("src/" + relative);
        entry.Time = TimeAt(10);
        entry.Size = 1;
        run_.backupSet.InsertOrReplace(entry);
    }

    // A path below the temporary directory; `relative` separates with '/'.
    std::string Below(std::string_view relative) const {
        return tree_.Root() + test::NativePath(relative);
    }
    // The root of the file system the temporary directory lies on.
    std::string Root() const { return tree_.Root().substr(0, test::kSeparator == '/' ? 1 : 3); }

    CFilePacker& Open(const std::string& relative) {
        // The packer OpenArchive gives for the archive that the mapping assigns to src_ +
        // relative.
        return OpenArchive(run_, Mapping(), engine_, CFileName(src_ + relative));
    }

    test::ScanTestTree tree_;
    std::string src_;
    std::string dst_;
    test::RecordingRunListener listener_;
    RunState run_;
    FakeArchiveEngine engine_;
};

TEST_F(ArchivePhasesTest, MemberStatesFollowTimeSizeEncryptionAndRebuild) {
    // One member "a.txt" against a source at second 11 with size 1. Each case sets the member's
    // time, size and encryption, and the compare rules.
    const struct {
        const char* what;
        int memberSecond;
        std::uint64_t memberSize;
        bool memberEncrypted;
        bool encrypt;
        bool sevenZip;
        bool rebuild;
        bool alsoCheckSize;
        std::int32_t state;
    } cases[] = {
        {"same time", 11, 1, false, false, false, false, false, kUpToDate},
        {"member newer", 13, 1, false, false, false, false, false, kUpToDate},
        {"member older", 9, 1, false, false, false, false, false, kOutdated},
        {"odd second cut to even in Zip", 10, 1, false, false, false, false, false, kUpToDate},
        {"odd second cut to even in 7z", 10, 1, false, false, true, false, false, kOutdated},
        {"size differs", 11, 5, false, false, false, false, true, kDifferent},
        {"size differs, newer member", 13, 5, false, false, false, false, true, kUpToDate},
        {"encrypted as wanted", 11, 1, true, true, false, false, false, kUpToDate},
        {"not encrypted but wanted", 11, 1, false, true, false, false, false, kOutdated},
        {"encrypted but not wanted", 11, 1, true, false, true, false, false, kOutdated},
        {"empty 7z member unencrypted", 11, 0, false, true, true, false, false, kUpToDate},
        {"empty Zip member unencrypted", 11, 0, false, true, false, false, false, kOutdated},
        {"rebuild", 11, 1, false, false, false, true, false, kOutdated},
    };
    // The archive the mapping gives files directly in src/, though this test builds its packer by
    // hand.
    const std::string archive = dst_ + "-Files-.zip";
    for (const auto& c : cases) {
        engine_.archives[archive] = {
            {"a.txt", false, c.memberEncrypted, c.memberSize, TimeAt(c.memberSecond)}};
        // A fresh packer each case, so it lists the member list just set up and no earlier one.
        CFilePacker packer(engine_, src_);
        packer.SetArchive(archive);
        ASSERT_EQ(packer.ListArchive(), 0);
        MemberCompareRules rules;
        rules.compare.alsoCheckFileSize = c.alsoCheckSize;
        rules.encrypt = c.encrypt;
        rules.sevenZip = c.sevenZip;
        rules.rebuild = c.rebuild;
        ENTRY source;
        source.Path = src_ + "a.txt";
        source.Time = TimeAt(11);  // an odd second
        source.Size = 1;
        // Zip keeps even seconds, so the source's 11 compares as 10 and a member at 10 is up to
        // date. In 7z the member at 10 stays older than 11.
        EXPECT_EQ(MemberStateOf(source, packer, "a.txt", rules), c.state) << c.what;
        // A name absent from the listing is missing, whatever the rules.
        EXPECT_EQ(MemberStateOf(source, packer, "b.txt", rules), kMissing) << c.what;
    }
}

// Members keep times as finely as their archive lists them: 7z and Zip with
// NTFS times to 100 ns, plain Zip in 2-second DOS steps.
TEST_F(ArchivePhasesTest, MemberTimesAreComparedToTheStepTheArchiveKeeps) {
    // The source is at 11 s plus 6,000,000 ticks (0.6 s in 100 ns units). Each member gives its
    // own fraction and the step its archive lists times in.
    const struct {
        const char* what;
        bool sevenZip;
        int memberSecond;
        std::int64_t memberTicks;
        std::int64_t memberStep;
        std::int32_t state;
    } cases[] = {
        {"7z, rewritten within the second", true, 11, 1'000'000, 1, kOutdated},
        {"7z, same fraction", true, 11, 6'000'000, 1, kUpToDate},
        {"7z listed in whole seconds", true, 11, 0, kTicksPerSecond, kUpToDate},
        {"Zip with NTFS times, rewritten within the second", false, 11, 1'000'000, 1, kOutdated},
        {"Zip with NTFS times, same fraction", false, 11, 6'000'000, 1, kUpToDate},
        {"Zip DOS time of an odd second", false, 10, 0, kTicksPerSecond, kUpToDate},
        {"Zip DOS time a step older", false, 8, 0, kTicksPerSecond, kOutdated},
    };
    for (const auto& c : cases) {
        const std::string archive = dst_ + (c.sevenZip ? "-Files-.7z" : "-Files-.zip");
        ArchiveFileInfo member{"a.txt", false, false, 1, TimeAt(c.memberSecond)};
        // With step 1 the fractions count: 0.1 s is older than 0.6 s. With a whole-second step the
        // source is compared at that step, so the member at 11 with no fraction is up to date.
        member.lastWriteTicks = c.memberTicks;
        member.lastWriteStep = c.memberStep;
        engine_.archives[archive] = {member};
        CFilePacker packer(engine_, src_);
        packer.SetArchive(archive);
        ASSERT_EQ(packer.ListArchive(), 0);
        MemberCompareRules rules;
        rules.sevenZip = c.sevenZip;
        ENTRY source;
        source.Path = src_ + "a.txt";
        source.Time = TimeAt(11);
        source.TimeTicks = 6'000'000;
        source.Size = 1;
        EXPECT_EQ(MemberStateOf(source, packer, "a.txt", rules), c.state) << c.what;
    }
}

TEST_F(ArchivePhasesTest, EncryptionWithoutPasswordExpectsPlainMembers) {
    run_.job.encryptArchive = true;
    // Asking for encryption without a password expects unencrypted members, since nothing could be
    // encrypted.
    EXPECT_FALSE(MemberCompareRules::FromRun(run_).encrypt);
    run_.job.archivePassword = "pw";
    EXPECT_TRUE(MemberCompareRules::FromRun(run_).encrypt);
    run_.runOptions = RunOptions::kRebuildArchives;
    // The rebuild run option alone sets rebuild, which the member test above turns into kOutdated.
    EXPECT_TRUE(MemberCompareRules::FromRun(run_).rebuild);
}

TEST_F(ArchivePhasesTest, CheckListsEachArchiveOnceAndGivesEntriesTheirPacker) {
    Selected("a.txt");
    Selected("b.txt");
    Selected("sub/c.txt");
    // Only the root archive exists. The sub archive's listing fails in the fake, yet the archive
    // still enters the list and its file counts as missing.
    engine_.archives[dst_ + "-Files-.zip"] = {{"a.txt", false, false, 1, TimeAt(10)}};

    CheckArchiveFiles(run_, Mapping(), engine_);

    // a.txt and b.txt share one archive, which is listed once. The two archives come in this
    // order.
    EXPECT_EQ(engine_.commands,
              (std::vector<std::string>{"l " + dst_ + "-Files-.zip",
                                        "l " + dst_ + test::NativePath("sub/-Files-.zip")}));
    ASSERT_EQ(run_.archiveList.Size(), 2);
    for (const ENTRY& entry : run_.backupSet) {
        ASSERT_NE(entry.Packer, nullptr) << entry.Path;
        // Every entry's packer is one that the run's archive list holds, found by its archive
        // path.
        EXPECT_EQ(run_.archiveList.Find(entry.Packer->GetArchivePath()) >= 0, true);
    }
    std::map<std::string, std::int32_t> copied;
    // Keyed by the path below src/. a.txt is absent because its member has the source's time and
    // size and is up to date.
    for (const ENTRY& entry : run_.copyList)
        copied[std::string(entry.Path.substr(src_.size()))] = entry.State;
    EXPECT_EQ(copied, (std::map<std::string, std::int32_t>{
                          {"b.txt", kMissing}, {test::NativePath("sub/c.txt"), kMissing}}));
    EXPECT_TRUE(run_.Statistics().checkComplete);
}

// --- Cleanup of members -------------------------------------------------------

TEST_F(ArchivePhasesTest, MemberScanListsMembersWithoutSourceAndSparesProtectedOnes) {
    // This include directory does not exist on disk.
    run_.job.directories.AddInclude(Below("mnt/"));  // a drive not attached
    run_.job.directories.AddInclude(tree_.Dir("src2"));
    run_.job.subdirectories = CBackupJob::kLayoutFullPath;
    // Full-path layout with the file system root as common root, so each target mirrors the
    // absolute source path.
    const CTargetMapping mapping(TargetLayout::FromJob(run_.job), dst_, Root());
    Selected("keep.txt");
    tree_.File("src/unselected.txt");
    const std::string srcCopy = mapping.MapToTarget(src_);
    const std::string mntCopy = mapping.MapToTarget(Below("mnt/"));
    // A target archive for a directory that is no include directory.
    const std::string outside = mapping.MapToTarget(Below("elsewhere/"));
    engine_.archives[srcCopy + "-Files-.zip"] = {{"keep.txt", false, false, 1, TimeAt(0)},
                                                 {"gone.txt", false, false, 7, TimeAt(0)},
                                                 {"unselected.txt", false, false, 2, TimeAt(0)}};
    engine_.archives[mntCopy + "-Files-.zip"] = {{"away.txt", false, false, 1, TimeAt(0)}};
    engine_.archives[outside + "-Files-.zip"] = {{"x.txt", false, false, 1, TimeAt(0)}};
    // Each fake archive is entered in the run's archive list with its own listed packer, standing
    // in for what the check phase builds.
    for (const auto& [archive, members] : engine_.archives) {
        ENTRY entry;
        entry.Path = archive;
        entry.Packer = new CFilePacker(engine_, "");
        entry.Packer->SetArchive(archive);
        entry.Packer->ListArchive();
        run_.archiveList.InsertOrReplace(entry);
    }

    // Both cleanup modes run on the same archive list. The delete list and statistics are reset so
    // one mode's entries do not add to the other's.
    for (const int files : {CBackupJob::kCleanupDeletedFiles, CBackupJob::kCleanupUnmatchedFiles}) {
        run_.deleteList.RemoveAll();
        run_.statistics = RunStatistics();
        run_.job.cleanupFiles = files;
        ScanArchiveMembers(run_, mapping);
        std::map<std::string, std::int32_t> listed;
        for (const ENTRY& entry : run_.deleteList) {
            listed[entry.Path.Str()] = entry.State;
            EXPECT_NE(entry.Packer, nullptr);
            // Listed entries start as cancelled and get a real result only when a deletion runs.
            EXPECT_EQ(entry.Result, err::kCancelled);
        }
        std::map<std::string, std::int32_t> expected = {
            {srcCopy + "gone.txt", source_state::kMissing}};
        // unselected.txt exists in src/ but is not in the backup set, so only this mode lists it.
        // keep.txt is selected and is never listed.
        if (files == CBackupJob::kCleanupUnmatchedFiles)
            expected[srcCopy + "unselected.txt"] = source_state::kNotInBackupSet;
        // Nothing from the missing include directory (a drive not
        // attached), nothing outside the include directories.
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(run_.Statistics().filesToDelete, run_.deleteList.Size());
    }
}

TEST_F(ArchivePhasesTest, MissingIncludeDirectoryKeepsItsArchiveWithDirectoryLevel) {
    run_.job.granularityEnable = true;
    run_.job.granularity = 1;
    run_.job.subdirectories = CBackupJob::kLayoutFullPath;
    const std::string mount = Below("mnt/data/");
    run_.job.directories.AddInclude(mount);
    const CTargetMapping mapping(TargetLayout::FromJob(run_.job), dst_, Root());
    const std::string archive = mapping.ArchivePath(CFileName(mount + "f.txt"));
    // With a directory level, the archive that a file below the missing include directory would
    // use lies in a protected area, so cleanup leaves it.
    const CProtectedTargets areas = ProtectedTargetsOf(run_, mapping);
    EXPECT_TRUE(areas.Covers(archive)) << archive;
}

// Runs the deletion of a run whose DeleteList holds members of one archive.
class MemberDeletionTest : public ArchivePhasesTest {
protected:
    void Prepare() {
        archive_ = dst_ + "-Files-.zip";
        // Member names separate as the archiver lists them: with '\' on
        // Windows.
        const std::string old = test::NativePath("sub/old.txt");
        // keep.txt stays in the archive and is not queued, so the delete's result can be checked
        // against the one remaining member.
        engine_.archives[archive_] = {{"gone.txt", false, false, 7, TimeAt(0)},
                                      {old, false, false, 3, TimeAt(0)},
                                      {"keep.txt", false, false, 1, TimeAt(0)}};
        // FindEntry below needs the listing, so the packer from Open must already have listed the
        // archive.
        CFilePacker& packer = Open("keep.txt");
        for (const std::string& name : {std::string("gone.txt"), old}) {
            const std::ptrdiff_t index = packer.FindEntry(name);
            ASSERT_GE(index, 0) << name;
            ENTRY entry;
            entry.Path = dst_ + name;
            // Sizes come from the listing: 7 for gone.txt and 3 for old, which the deletion counts
            // as 10 bytes.
            entry.Size = static_cast<std::int64_t>(packer.GetEntrySize(static_cast<size_t>(index)));
            entry.State = source_state::kMissing;
            entry.Packer = &packer;
            run_.deleteList.InsertOrReplace(entry);
        }
    }
    // Results in the delete list's order, which the cases compare as a vector.
    std::vector<std::int32_t> Results() const {
        std::vector<std::int32_t> results;
        for (const ENTRY& entry : run_.deleteList)
            results.push_back(entry.Result);
        return results;
    }
    std::string archive_;
};

TEST_F(MemberDeletionTest, DeletedMembersCountAndTheArchiveIsListedAgain) {
    Prepare();
    // DeleteFiles marks each archive member through MarkArchiveMember. DeleteArchiveMembers then
    // runs one delete per archive and lists that archive again.
    DeleteFiles(run_, MarkArchiveMember);
    DeleteArchiveMembers(run_);
    EXPECT_EQ(Results(), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(engine_.archives[archive_].size(), 1u);
    // The archive is listed again after the delete, and the results come from what that listing
    // shows.
    EXPECT_EQ(engine_.commands.back(), "l " + archive_);
    const RunStatistics s = run_.Statistics();
    EXPECT_EQ(s.deletedFiles, 2);
    EXPECT_EQ(s.deletedBytes, 10);
    EXPECT_EQ(run_.resultCode, 0);
}

TEST_F(MemberDeletionTest, FailedDeletionGivesTheArchiveResult) {
    // The delete always returns a fatal code. The results follow whether the new listing still
    // shows the members, or whether it fails.
    const struct {
        const char* what;
        bool removes;
        bool listable;
        std::vector<std::int32_t> results;
        int runResult;
    } cases[] = {
        {"members stay", false, true, {kArchiveFatalError, kArchiveFatalError}, 1},
        {"members gone despite the code", true, true, {0, 0}, 0},
        {"new listing fails", true, false, {kArchiveFatalError, kArchiveFatalError}, 1},
    };
    for (const auto& c : cases) {
        // Packers go before the engine is replaced and the run is reset, so no case sees the
        // previous case's list or commands.
        DestroyPackers(run_);
        run_.Reset();
        engine_ = FakeArchiveEngine();
        Prepare();
        engine_.deleteExitCode = exit_code::kFatalError;
        engine_.deleteRemoves = c.removes;
        DeleteFiles(run_, MarkArchiveMember);
        if (!c.listable)
            engine_.unreadable.insert(archive_);
        DeleteArchiveMembers(run_);
        EXPECT_EQ(Results(), c.results) << c.what;
        EXPECT_EQ(run_.resultCode, c.runResult) << c.what;
    }
}

TEST_F(MemberDeletionTest, StoppedRunDeletesNoMember) {
    Prepare();
    // With the stop flag set, no delete command runs: every result stays cancelled and all three
    // members remain.
    run_.stop = true;
    DeleteFiles(run_, MarkArchiveMember);
    DeleteArchiveMembers(run_);
    EXPECT_EQ(Results(), (std::vector<std::int32_t>{err::kCancelled, err::kCancelled}));
    EXPECT_EQ(engine_.archives[archive_].size(), 3u);
}

// --- Progress -------------------------------------------------------------------

TEST_F(ArchivePhasesTest, ProgressMovesTheRunOnlyWhilePacking) {
    CArchiveProgress progress(run_);
    // Values from an earlier file: 40% already posted, and this file is worth 50 percentage points
    // and 1000 bytes.
    run_.UpdateStatistics([](RunStatistics& s) {
        s.lastPostedPercentage = 40;
        s.currentFileShare = 50;
        s.currentFileSize = 1000;
        s.copiedBytes = 100;
        s.processedBytes = 200;
    });
    const auto percent = [&](int p) {
        ArchiveProgressInfo info;
        info.kind = ArchiveProgressInfo::kPercent;
        info.percent = p;
        return progress(info);
    };
    const auto progressPosts = [&] {
        std::vector<std::intptr_t> posted;
        for (const int value : listener_.Values(test::RecordingRunListener::Kind::kProgress))
            posted.push_back(value);
        return posted;
    };

    // Before copyStart is set, percentages neither post nor update the byte counts.
    EXPECT_FALSE(percent(50));  // before the copy phase: nothing
    EXPECT_TRUE(progressPosts().empty());

    run_.UpdateStatistics([](RunStatistics& s) { s.copyStart = 0; });
    EXPECT_FALSE(percent(50));
    EXPECT_FALSE(percent(51));  // the same overall percentage is not posted again
    EXPECT_FALSE(percent(60));
    // The values fit 40 plus the file's 50-point share times the archiver's percent: 50% gives 65,
    // 51% gives 65.5 and so still 65, which is not posted again, and 60% gives 70.
    EXPECT_EQ(progressPosts(), (std::vector<std::intptr_t>{65, 70}));
    const RunStatistics s = run_.Statistics();
    // The values fit the copied and processed bytes plus 60% of the 1000-byte file: 100 + 600 and
    // 200 + 600.
    EXPECT_EQ(s.bytesCopiedInclCurrent, 700);
    EXPECT_EQ(s.bytesProcessedInclCurrent, 800);

    // A reported member name is joined to this base path, and its directory becomes the run's
    // current directory.
    run_.currentArchiveBasePath = src_;
    ArchiveProgressInfo name;
    name.kind = ArchiveProgressInfo::kFileName;
    name.fileName = test::NativePath("sub/deep/x.txt");  // as the archiver reports it
    run_.stop = true;
    // Returns true once the run is stopped, yet the file name still moves the current directory.
    EXPECT_TRUE(progress(name));
    EXPECT_EQ(run_.CurrentDirectory(), src_ + test::NativePath("sub/deep/"));
}

}  // namespace
}  // namespace vm
