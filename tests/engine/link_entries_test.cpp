// Symbolic links inside include directories become backup entries of their
// own kind, compared and copied by their link text.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "copy_test_run.h"
#include "engine/file_checker.h"
#include "engine/run_state.h"
#include "engine/source_scanner.h"
#include "job/file_filter.h"
#include "platform/file_system.h"

namespace vm {
namespace {

using test::CopyTestRun;

// Sets the times of the link itself rather than of what it points to, since "dangling" points
// nowhere and "to_dir" points to a folder; the result of setting the times is not checked.
void MakeLink(const std::string& text, const std::string& path) {
    ASSERT_EQ(::symlink(text.c_str(), path.c_str()), 0) << path;
    const timespec times[2] = {{CopyTestRun::kBaseTime, 0}, {CopyTestRun::kBaseTime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Reads the text a link holds, failing the test when it cannot be read.
std::string LinkText(const std::string& path) {
    std::string text;
    EXPECT_EQ(ReadSymlink(path, text), 0) << path;
    return text;
}

class LinkEntriesTest : public ::testing::Test {
protected:
    // Every test starts from two files and three links: one to a file, one to a folder and one to
    // a path that does not exist.
    void SetUp() override {
        ASSERT_TRUE(t_.Ok());
        t_.SourceFile("a.txt", "alpha");
        t_.SourceFile("sub/inner.txt", "inner");
        MakeLink("a.txt", t_.Source("to_file"));
        MakeLink("sub", t_.Source("to_dir"));
        MakeLink("missing/nowhere", t_.Source("dangling"));
    }

    // Find gives a negative index for a path not in the set; after the failed expectation index 0
    // keeps the access inside the set.
    const ENTRY& Entry(std::string_view relative) {
        const std::ptrdiff_t at = t_.Run().backupSet.Find(t_.Source(relative));
        EXPECT_GE(at, 0) << relative;
        return t_.Run().backupSet[at < 0 ? 0 : at];
    }

    // Paths relative to the source root, in the order the backup set holds them.
    std::vector<std::string> BackupSet() {
        std::vector<std::string> paths;
        for (const ENTRY& entry : t_.Run().backupSet)
            paths.push_back(entry.Path.Str().substr(t_.Source().size()));
        return paths;
    }

    CopyTestRun t_;
};

TEST_F(LinkEntriesTest, LinksAreEntriesOfTheirOwnAndNeverEntered) {
    t_.StartRun();
    // "sub/inner.txt" appears once and "to_dir" only as itself: the link to a folder is not
    // followed.
    EXPECT_EQ(BackupSet(), (std::vector<std::string>{"a.txt", "dangling", "sub/inner.txt", "to_dir",
                                                     "to_file"}));
    EXPECT_EQ(Entry("a.txt").Kind, EntryKind::kFile);
    for (const char* link : {"to_file", "to_dir", "dangling"}) {
        SCOPED_TRACE(link);
        const ENTRY& entry = Entry(link);
        EXPECT_EQ(entry.Kind, EntryKind::kLink);
        // A link's size is the length of its text, e.g. 5 for "a.txt" and 3 for "sub".
        EXPECT_EQ(entry.Size, static_cast<std::int64_t>(LinkText(t_.Source(link)).size()));
        CDateTime linkTime;
        // The expected time is the one MakeLink gave the link itself.
        linkTime.FromFileTime(CopyTestRun::kBaseTime);
        EXPECT_EQ(entry.Time.Compare(linkTime), 0);
    }
    // The folder link gets no entry in the folder list either.
    EXPECT_LT(t_.Run().folderList.Find(t_.Source("to_dir/")), 0);
}

// An attribute filter on kReparsePoint used as an exclusion removes all three links; a name filter
// "dang*" as the only inclusion keeps just the dangling link, so both kinds of filter test links
// as they test files.
TEST_F(LinkEntriesTest, FiltersTestLinksLikeFiles) {
    CFileFilter links;
    links.guid = "{LINKS}";
    links.options = CFileFilter::kAttributes;
    links.attributes = attr::kReparsePoint;
    CFileFilter dangling;
    dangling.guid = "{DANGLING}";
    dangling.options = CFileFilter::kFileNames;
    dangling.SetFileNames("dang*");
    t_.Job().filters.AddOrReplace(links);
    t_.Job().filters.AddOrReplace(dangling);

    t_.Job().defaultExcludeFilters.Insert("{LINKS}", false);
    t_.StartRun();
    EXPECT_EQ(BackupSet(), (std::vector<std::string>{"a.txt", "sub/inner.txt"}));

    t_.Job().defaultExcludeFilters.Clear();
    t_.Job().defaultIncludeFilters.Insert("{DANGLING}", false);
    t_.StartRun();
    EXPECT_EQ(BackupSet(), (std::vector<std::string>{"dangling"}));
}

// The copy of a link is judged by its text alone, whatever the times say.
TEST_F(LinkEntriesTest, CopyOfALinkIsUpToDateOnlyWithTheSameText) {
    const struct {
        const char* name;
        const char* copyLinkText;     // a link copy with this text
        const char* copyFileContent;  // or else a file copy
        std::int32_t state;
    } cases[] = {
        {"nothing there", nullptr, nullptr, target_state::kMissing},
        {"same text", "a.txt", nullptr, target_state::kUpToDate},
        {"other text", "sub/inner.txt", nullptr, target_state::kDifferent},
        {"a file", nullptr, "alpha", target_state::kDifferent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = t_.Target("to_file");
        ::unlink(copy.c_str());
        if (c.copyLinkText != nullptr) {
            // Makes sure the target folder exists before the link is placed in it.
            t_.TargetDir("");
            MakeLink(c.copyLinkText, copy);
        } else if (c.copyFileContent != nullptr) {
            // A file holding the very content the link points to still counts as different: a link
            // copy is judged by its text, not by content.
            t_.TargetFile("to_file", c.copyFileContent, CopyTestRun::kBaseTime + 100);
        }
        t_.StartRun();
        t_.Check();
        EXPECT_EQ(Entry("to_file").State, c.state);

        CompareRules rules;
        // TargetStateOf with default rules must agree with the state the check phase stored.
        EXPECT_EQ(TargetStateOf(Entry("to_file"), copy, rules), c.state);
    }
}

TEST_F(LinkEntriesTest, CopiedLinksKeepTheirTextAndCountTheirSize) {
    // A plain file where "to_dir" goes must be replaced by the link.
    t_.TargetFile("to_dir", "a file where the link goes");
    t_.Backup();
    for (const char* link : {"to_file", "to_dir", "dangling"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(test::InfoOf(t_.Target(link)).type, EntryType::kSymlink);
        EXPECT_EQ(LinkText(t_.Target(link)), LinkText(t_.Source(link)));
        ASSERT_NE(t_.CopyEntry(link), nullptr);
        EXPECT_EQ(t_.CopyEntry(link)->Result, 0);
    }
    const RunStatistics s = t_.Run().Statistics();
    EXPECT_EQ(s.copiedFiles, 5);
    // Five copies: two files and three links; bytes are the file contents "alpha" and "inner" (5
    // each) plus the link texts "a.txt" (5), "sub" (3) and "missing/nowhere" (15).
    EXPECT_EQ(s.copiedBytes, 5 + 5 + 5 + 3 + 15);

    t_.StartRun();
    t_.Check();
    // A second check finds every copy up to date, links included.
    EXPECT_TRUE(t_.Run().copyList.Empty());
}

}  // namespace
}  // namespace vm
