/*
 * Tests CJobConsistencyCheck, which finds included directories that do not exist and excluded
 * directories that are missing or lie outside every include. Find only reports these errors. Fix
 * removes the reported directories and the directory-filter records that no remaining include
 * covers. Run chains Find, the prompt and Fix, and saves the job when a file name is given. The
 * prompt is an interface so the tests can record questions and answer yes or no, and existence can
 * come from an injected function instead of the file system.
 */
#include "job/job_consistency_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Items(const CSortedStringArray& list) {
    return {list.begin(), list.end()};
}

// Collects the keys into a std::set so the result is sorted and the comparison does not depend on
// the map's iteration order.
std::vector<std::string> Keys(const CDirFilterMap& map) {
    std::set<std::string> keys;
    for (const auto& entry : map)
        keys.insert(entry.first);
    return {keys.begin(), keys.end()};
}

// Records each question as the invalid includes, a "|" marker, then the invalid excludes, and
// counts success messages. It answers with the choice fixed at construction.
class RecordingPrompt : public IJobConsistencyPrompt {
public:
    explicit RecordingPrompt(bool fix) : fix_(fix) {}
    void ShowNoErrors() override { ++noErrorsShown; }
    bool AskToFix(const JobConsistencyErrors& errors) override {
        asked.push_back(Items(errors.invalidIncludes));
        asked.back().push_back("|");
        for (const std::string& dir : errors.invalidExcludes)
            asked.back().push_back(dir);
        return fix_;
    }

    int noErrorsShown = 0;
    std::vector<std::vector<std::string>> asked;  // includes, "|", excludes

private:
    bool fix_;
};

// A job over a real tree:
//   src/a/ (included)  src/a/sub/ (excluded, fine)  src/b/ (excluded, outside)
//   gone/ (included, missing)  src/a/x/ (excluded, missing)
class JobConsistencyCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only src/a/sub/ and src/b/ are created. gone/ and src/a/x/ stay missing, and src/b/
        // exists but no include holds it.
        fs::create_directories(temp_.PathOf("src/a/sub/"));
        fs::create_directories(temp_.PathOf("src/b/"));

        job_.directories.AddInclude(temp_.PathOf("src/a/"));
        job_.directories.AddInclude(temp_.PathOf("gone/"));
        job_.directories.AddExclude(temp_.PathOf("src/a/sub/"));
        job_.directories.AddExclude(temp_.PathOf("src/b/"));
        job_.directories.AddExclude(temp_.PathOf("src/a/x/"));
        // Of these records, gone/deep/ lies below the missing include and elsewhere/ below no
        // include, so the fix test expects both to be dropped.
        for (const char* dir : {"src/a/sub/", "gone/deep/", "elsewhere/", "src/a/"})
            job_.dirFilters.Set(temp_.PathOf(dir), DIRFILTER{DIRFILTER::kJobDefault, {}, {}});
    }

    TempDir temp_{"vm_check_"};
    CBackupJob job_;
};

// Both the missing src/a/x/ and the uncovered src/b/ are reported, in sorted order. src/a/sub/
// exists below src/a/ and is not reported.
TEST_F(JobConsistencyCheckTest, FindsMissingDirectoriesAndExcludesOutsideEveryInclude) {
    const JobConsistencyErrors errors = CJobConsistencyCheck().Find(job_);
    EXPECT_EQ(Items(errors.invalidIncludes), std::vector<std::string>{temp_.PathOf("gone/")});
    EXPECT_EQ(Items(errors.invalidExcludes),
              (std::vector<std::string>{temp_.PathOf("src/a/x/"), temp_.PathOf("src/b/")}));
}

TEST_F(JobConsistencyCheckTest, FixErrorsRemovesReferencesAndSavesToTheJobFile) {
    const std::string jobFile = temp_.PathOf("job.vmj");
    RecordingPrompt prompt(true);
    // Answering yes asks exactly once, keeps src/a/ with src/a/sub/ excluded, and stores the file
    // name as the job's path. The file it writes loads back equal to the fixed job.
    EXPECT_EQ(CJobConsistencyCheck().Run(job_, jobFile, true, prompt),
              CJobConsistencyCheck::kFixed);

    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.noErrorsShown, 0);
    EXPECT_EQ(Items(job_.directories.Includes()), std::vector<std::string>{temp_.PathOf("src/a/")});
    EXPECT_EQ(Items(job_.directories.Excludes()),
              std::vector<std::string>{temp_.PathOf("src/a/sub/")});
    EXPECT_EQ(Keys(job_.dirFilters),
              (std::vector<std::string>{temp_.PathOf("src/a/"), temp_.PathOf("src/a/sub/")}));
    EXPECT_EQ(job_.jobPath, jobFile);

    CBackupJob saved;
    ASSERT_TRUE(saved.Load(jobFile));
    EXPECT_TRUE(saved == job_);

    // The fixed job is consistent: the next check finds nothing.
    EXPECT_EQ(CJobConsistencyCheck().Run(job_, jobFile, true, prompt),
              CJobConsistencyCheck::kNoErrors);
    EXPECT_EQ(prompt.noErrorsShown, 1);
}

TEST_F(JobConsistencyCheckTest, JobWithoutFileStaysUnsaved) {
    RecordingPrompt prompt(true);
    // With an empty file name the job is still fixed in memory, leaving one include, but nothing
    // is written and jobPath stays empty.
    CJobConsistencyCheck().Run(job_, "", false, prompt);
    EXPECT_EQ(job_.directories.Includes().size(), 1u);
    EXPECT_TRUE(job_.jobPath.empty());
    EXPECT_FALSE(fs::exists(temp_.PathOf("job.vmj")));
}

TEST_F(JobConsistencyCheckTest, IgnoreLeavesEverythingAndAsksAgainNextTime) {
    const CBackupJob before = job_;
    RecordingPrompt prompt(false);
    const CJobConsistencyCheck check;
    // Declining changes nothing, so a second run asks the same question with identical lists.
    EXPECT_EQ(check.Run(job_, temp_.PathOf("job.vmj"), false, prompt),
              CJobConsistencyCheck::kIgnored);
    EXPECT_EQ(check.Run(job_, temp_.PathOf("job.vmj"), false, prompt),
              CJobConsistencyCheck::kIgnored);
    EXPECT_TRUE(job_ == before);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0], prompt.asked[1]);
    EXPECT_FALSE(fs::exists(temp_.PathOf("job.vmj")));
}

TEST_F(JobConsistencyCheckTest, ReportsSuccessOnlyWhenAsked) {
    CBackupJob consistent;
    consistent.directories.AddInclude(temp_.PathOf("src/"));
    consistent.directories.AddExclude(temp_.PathOf("src/b/"));
    for (const bool report : {true, false}) {
        RecordingPrompt prompt(true);
        // A consistent job never reaches AskToFix. The success message appears only when the
        // report flag is set.
        EXPECT_EQ(CJobConsistencyCheck().Run(consistent, "", report, prompt),
                  CJobConsistencyCheck::kNoErrors);
        EXPECT_EQ(prompt.noErrorsShown, report ? 1 : 0);
        EXPECT_TRUE(prompt.asked.empty());
    }
}

// A drive that is not attached, seen through an injected file system. A
// record below a removed include stays when another include holds it.
TEST(JobConsistencyCheckRulesTest, UnattachedDriveIsRemovedWithTheRecordsBelowIt) {
    CBackupJob job;
    job.directories = CDirectoryList(PathStyle::Windows());
    job.directories.AddInclude("C:\\Data\\");
    job.directories.AddInclude("C:\\Data\\Archive\\");
    job.directories.AddInclude("E:\\Photos\\");
    job.directories.AddInclude("E:\\Photos\\", true);
    job.directories.AddExclude("C:\\Data\\Tmp\\");
    job.directories.AddExclude("E:\\Photos\\Raw\\");
    for (const char* dir : {"C:\\Data\\Archive\\Old\\", "E:\\Photos\\2024\\", "C:\\Data\\"})
        job.dirFilters.Set(dir, DIRFILTER{DIRFILTER::kOwnLists, {}, {}});

    const std::set<std::string> attached = {"C:\\Data\\", "C:\\Data\\Archive\\", "C:\\Data\\Tmp\\",
                                            "E:\\Photos\\Raw\\"};
    const CJobConsistencyCheck check(
        [&](const std::string& path) { return attached.count(path) > 0; });
    const JobConsistencyErrors errors = check.Find(job);
    EXPECT_EQ(Items(errors.invalidIncludes), std::vector<std::string>{"E:\\Photos\\"});
    EXPECT_TRUE(errors.invalidExcludes.empty());

    CJobConsistencyCheck::Fix(job, errors, "");
    EXPECT_EQ(Items(job.directories.Includes()),
              (std::vector<std::string>{"C:\\Data\\", "C:\\Data\\Archive\\"}));
    EXPECT_EQ(Keys(job.dirFilters),
              (std::vector<std::string>{"C:\\Data\\", "C:\\Data\\Archive\\Old\\"}));
    // The exclude still exists, but nothing includes it any more.
    EXPECT_EQ(Items(check.Find(job).invalidExcludes),
              std::vector<std::string>{"E:\\Photos\\Raw\\"});
}

}  // namespace
}  // namespace vm
