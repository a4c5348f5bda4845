// Symbolic links inside the include directories are backed up as links with
// their own link text, never followed and never left out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_job_fixture.h"
#include "engine/run_result.h"

namespace vm::test {
namespace {

namespace fs = std::filesystem;

std::string LinkText(const std::string& path) {
    std::error_code ec;
    const fs::path text = fs::read_symlink(path, ec);
    return ec ? std::string("<no link>") : text.string();
}

bool IsLink(const std::string& path) {
    return S_ISLNK(StatOf(path).st_mode);
}

// Every regular file below `dir` whose content is `content`.
std::vector<std::string> FilesHolding(const std::string& dir, const std::string& content) {
    std::vector<std::string> found;
    for (const std::string& name : ListTree(dir)) {
        const std::string path = dir + name;
        if (S_ISREG(StatOf(path).st_mode) && ReadFile(path) == content)
            found.push_back(name);
    }
    return found;
}

class LinksEndToEndTest : public CliJobTest {
protected:
    void SetUp() override {
        CliJobTest::SetUp();
        outside_ = tree_.Dir("outside");
        WriteFile(outside_ + "secret.txt", "secret");
        Source("target.txt", "target");
        Source("dir/inner.txt", "inner");
        Source("was_file.txt", "plain");
        MakeLink("target.txt", "to_file");
        MakeLink("dir", "to_dir");
        MakeLink("nowhere/at/all", "dangling");
        MakeLink(outside_ + "secret.txt", "to_outside");
        MakeLink(outside_, "outside_dir");
    }

    void MakeLink(const std::string& text, const std::string& relative) {
        const std::string path = src_ + relative;
        fs::remove(path);
        ASSERT_EQ(symlink(text.c_str(), path.c_str()), 0) << path;
        SetTime(path, kSourceTime);
    }

    std::string CopiedFiles() const {
        return Value(LatestLog(), "BackupSummary", "CopiedFiles").value_or("?");
    }

    std::string outside_;
};

TEST_F(LinksEndToEndTest, LinksAreCopiedAsLinksAndNeverFollowed) {
    const CliResult first = Run({"-b"});
    ASSERT_EQ(first.exitCode, kResultNoError) << first.err;
    // Three files and five links.
    EXPECT_EQ(CopiedFiles(), "8");
    for (const char* link : {"to_file", "to_dir", "dangling", "to_outside", "outside_dir"}) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(IsLink(Copy(link)));
        EXPECT_EQ(LinkText(Copy(link)), LinkText(src_ + link));
    }
    // What the links lead to is not copied through them.
    EXPECT_TRUE(FilesHolding(dst_, "secret").empty());
    EXPECT_EQ(FilesHolding(dst_, "inner"),
              std::vector<std::string>{Copy("dir/inner.txt").substr(dst_.size())});

    const CliResult second = Run({"-b"});
    ASSERT_EQ(second.exitCode, kResultNoError) << second.err;
    EXPECT_EQ(CopiedFiles(), "0") << "links whose copies have their text are up to date";
}

TEST_F(LinksEndToEndTest, ChangedAndReplacedLinksReplaceTheirCopies) {
    ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);

    // Same time, other text; a link that becomes a file; a file that
    // becomes a link; a link that goes.
    MakeLink("dir/inner.txt", "to_file");
    fs::remove(src_ + "dangling");
    Source("dangling", "now a file");
    MakeLink("target.txt", "was_file.txt");
    fs::remove(src_ + "to_dir");
    job_.cleanupFiles = CBackupJob::kCleanupDeletedFiles;

    const CliResult result = Run({"-b", "-c"});
    ASSERT_EQ(result.exitCode, kResultNoError) << result.err;
    EXPECT_EQ(CopiedFiles(), "3");
    EXPECT_EQ(LinkText(Copy("to_file")), "dir/inner.txt");
    EXPECT_FALSE(IsLink(Copy("dangling")));
    EXPECT_EQ(ReadFile(Copy("dangling")), "now a file");
    EXPECT_TRUE(IsLink(Copy("was_file.txt")));
    EXPECT_EQ(LinkText(Copy("was_file.txt")), "target.txt");
    EXPECT_FALSE(Exists(Copy("to_dir"))) << "the cleanup removes the copy of a link that went";
    EXPECT_TRUE(Exists(Copy("dir/inner.txt")));
    EXPECT_TRUE(NamesContaining(Copy(), ".vmtmp-").empty());
}

// A directory's copy cannot be replaced in one step: the cleanup takes the
// old directory's copy away (whose source is now another kind of entry, in
// either cleanup mode) and the next run puts the link in its place.
TEST_F(LinksEndToEndTest, DirectoryReplacedByALinkGivesWayToTheLink) {
    for (const int files : {CBackupJob::kCleanupDeletedFiles, CBackupJob::kCleanupUnmatchedFiles}) {
        SCOPED_TRACE(files);
        fs::remove_all(src_ + "dir");
        fs::remove_all(Copy("dir"));
        Source("dir/inner.txt", "inner");
        ASSERT_EQ(Run({"-b"}).exitCode, kResultNoError);
        fs::remove_all(src_ + "dir");
        MakeLink("target.txt", "dir");
        job_.cleanupFiles = files;

        const CliResult first = Run({"-b", "-c"});
        EXPECT_GE(first.exitCode, 0) << first.err;
        EXPECT_FALSE(Exists(Copy("dir/inner.txt")));
        const CliResult second = Run({"-b", "-c"});
        EXPECT_EQ(second.exitCode, kResultNoError) << second.err;
        EXPECT_TRUE(IsLink(Copy("dir")));
        EXPECT_EQ(LinkText(Copy("dir")), "target.txt");
    }
}

}  // namespace
}  // namespace vm::test
