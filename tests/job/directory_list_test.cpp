/*
 * Checks CDirectoryList lookups for the Windows and POSIX path styles with table-driven
 * parameterized tests. Each row builds a list through MakeList and compares four lookup answers
 * for one path. A second table checks CommonRoot, which must split only at separators and follow
 * the style's case rule. The plain tests cover the order entries are kept in, duplicates, removal
 * counts, equality and Clear.
 */
#include "job/directory_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

constexpr PathStyle kWin = PathStyle::Windows();
constexpr PathStyle kPosix = PathStyle::Posix();

// Names each instance after its row, so a failure reports WinOtherDrive rather than a numeric
// index.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// Includes are added before excludes, and AddInclude's result is ignored, so a duplicate in a
// row's includes would be dropped without notice.
CDirectoryList MakeList(PathStyle style, const std::vector<std::string>& includes,
                        const std::vector<std::string>& excludes) {
    CDirectoryList list(style);
    for (const std::string& dir : includes)
        list.AddInclude(dir);
    for (const std::string& dir : excludes)
        list.AddExclude(dir);
    return list;
}

struct LookupCase {
    const char* name;
    PathStyle style;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    std::string path;
    bool selected;
    bool excluded;
    bool selectedOrAncestor;
    bool hasIncludedAncestor;
};

class DirectoryListLookupTest : public ::testing::TestWithParam<LookupCase> {};

// All four lookups run on one const list, and EXPECT_EQ keeps going after a mismatch, so every
// wrong column is shown.
TEST_P(DirectoryListLookupTest, AnswersEveryLookup) {
    const LookupCase& c = GetParam();
    const CDirectoryList list = MakeList(c.style, c.includes, c.excludes);
    EXPECT_EQ(list.IsSelected(c.path), c.selected);
    EXPECT_EQ(list.IsExcluded(c.path), c.excluded);
    EXPECT_EQ(list.IsSelectedOrAncestor(c.path), c.selectedOrAncestor);
    EXPECT_EQ(list.HasIncludedAncestor(c.path), c.hasIncludedAncestor);
}

const std::vector<std::string> kWinIncludes = {"C:\\Data\\", "C:\\Data\\Sub\\Deep\\"};
const std::vector<std::string> kWinExcludes = {"C:\\Data\\Sub\\"};
// The POSIX names are lower case, so PosixCaseMatters can probe /Data/ and miss.
const std::vector<std::string> kPosixIncludes = {"/data/", "/data/sub/deep/"};
const std::vector<std::string> kPosixExcludes = {"/data/sub/"};

// Columns: selected, excluded, selected or ancestor, has included ancestor.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryListLookupTest,
    ::testing::Values(LookupCase{"WinExcludedSub", kWin, kWinIncludes, kWinExcludes,
                                 "C:\\Data\\Sub\\",  //
                                 false, true, true, true},
                      LookupCase{"WinIncludedAgainBelowExclude", kWin, kWinIncludes, kWinExcludes,
                                 "C:\\Data\\Sub\\Deep\\", true, false, true, true},
                      LookupCase{"WinBelowDeepestInclude", kWin, kWinIncludes, kWinExcludes,
                                 "C:\\Data\\Sub\\Deep\\More\\", true, false, true, true},
                      LookupCase{"WinBelowExclude", kWin, kWinIncludes, kWinExcludes,
                                 "C:\\Data\\Sub\\Other\\", false, true, false, true},
                      LookupCase{"WinSiblingOfExclude", kWin, kWinIncludes, kWinExcludes,
                                 "C:\\Data\\Other\\", true, false, true, true},
                      LookupCase{"WinDriveRootIsAncestor", kWin, kWinIncludes, kWinExcludes, "C:\\",
                                 false, false, true, false},
                      LookupCase{"WinOtherDrive", kWin, kWinIncludes, kWinExcludes, "D:\\Data\\",
                                 false, false, false, false},
                      LookupCase{"WinCaseIgnored", kWin, kWinIncludes, kWinExcludes,
                                 "c:\\data\\other\\", true, false, true, true},
                      LookupCase{"WinNameThatOnlyStartsLikeInclude", kWin, kWinIncludes,
                                 kWinExcludes, "C:\\DataX\\", false, false, false, false},
                      LookupCase{"WinBothListsExcludeWinsSelection",
                                 kWin,
                                 {"C:\\X\\"},
                                 {"C:\\X\\"},
                                 "C:\\X\\A\\",
                                 false,
                                 false,
                                 false,
                                 true},
                      LookupCase{"PosixExcludedSub", kPosix, kPosixIncludes, kPosixExcludes,
                                 "/data/sub/", false, true, true, true},
                      LookupCase{"PosixIncludedAgainBelowExclude", kPosix, kPosixIncludes,
                                 kPosixExcludes, "/data/sub/deep/", true, false, true, true},
                      LookupCase{"PosixBelowExclude", kPosix, kPosixIncludes, kPosixExcludes,
                                 "/data/sub/other/", false, true, false, true},
                      LookupCase{"PosixRootIsAncestor", kPosix, kPosixIncludes, kPosixExcludes, "/",
                                 false, false, true, false},
                      LookupCase{"PosixCaseMatters", kPosix, kPosixIncludes, kPosixExcludes,
                                 "/Data/other/", false, false, false, false},
                      LookupCase{"PosixBothListsExcludeWinsSelection",
                                 kPosix,
                                 {"/x/"},
                                 {"/x/"},
                                 "/x/a/",
                                 false,
                                 false,
                                 false,
                                 true}),
    &CaseName<LookupCase>);

struct RootCase {
    const char* name;
    PathStyle style;
    std::vector<std::string> includes;
    std::string root;
};

class DirectoryListCommonRootTest : public ::testing::TestWithParam<RootCase> {};

TEST_P(DirectoryListCommonRootTest, FindsLongestSharedDirectory) {
    const RootCase& c = GetParam();
    EXPECT_EQ(MakeList(c.style, c.includes, {}).CommonRoot(), c.root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryListCommonRootTest,
    ::testing::Values(
        RootCase{"WinSiblings", kWin, {"C:\\A\\B\\", "C:\\A\\C\\"}, "C:\\A\\"},
        RootCase{"WinTwoDrives", kWin, {"C:\\A\\", "D:\\A\\"}, ""},
        RootCase{"WinSingle", kWin, {"C:\\A\\B\\"}, "C:\\A\\B\\"},
        RootCase{"WinNested", kWin, {"C:\\A\\B\\", "C:\\A\\B\\C\\"}, "C:\\A\\B\\"},
        RootCase{"WinSharedNameStartIsNoDirectory", kWin, {"C:\\A\\", "C:\\AB\\"}, "C:\\"},
        RootCase{"WinCaseIgnored", kWin, {"C:\\A\\B\\", "c:\\a\\b\\x\\"}, "C:\\A\\B\\"},
        RootCase{"None", kWin, {}, ""},
        RootCase{"PosixSiblings", kPosix, {"/a/b/", "/a/c/"}, "/a/"},
        RootCase{"PosixOnlyRootShared", kPosix, {"/a/", "/b/"}, "/"},
        RootCase{"PosixSingle", kPosix, {"/a/b/"}, "/a/b/"},
        RootCase{"PosixCaseMatters", kPosix, {"/home/x/", "/Home/x/"}, "/"}),
    &CaseName<RootCase>);

TEST(DirectoryListTest, KeepsPathOrderOfItsStyle) {
    const CDirectoryList win = MakeList(kWin, {"C:\\b\\", "C:\\A\\"}, {});
    EXPECT_EQ(win.Includes()[0], "C:\\A\\");
    const CDirectoryList posix = MakeList(kPosix, {"/a/", "/B/"}, {});
    EXPECT_EQ(posix.Includes()[0], "/B/");
}

TEST(DirectoryListTest, DuplicatesOnlyOnRequestAndRemovedTogether) {
    CDirectoryList list(kWin);
    EXPECT_TRUE(list.AddInclude("C:\\A\\"));
    EXPECT_FALSE(list.AddInclude("c:\\a\\"));
    EXPECT_TRUE(list.AddInclude("C:\\A\\", true));
    list.AddInclude("C:\\B\\");
    ASSERT_EQ(list.Includes().size(), 3u);

    EXPECT_EQ(list.RemoveInclude("c:\\A\\"), 2u);
    ASSERT_EQ(list.Includes().size(), 1u);
    EXPECT_EQ(list.Includes()[0], "C:\\B\\");
    EXPECT_EQ(list.RemoveExclude("C:\\B\\"), 0u);
}

// Equality looks at both lists, so moving a directory from one list to the other breaks it. Clear
// empties both lists.
TEST(DirectoryListTest, ComparesBothListsInOrderAndClears) {
    CDirectoryList a = MakeList(kPosix, {"/a/"}, {"/a/x/"});
    const CDirectoryList b = MakeList(kPosix, {"/a/"}, {"/a/x/"});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, MakeList(kPosix, {"/a/"}, {}));
    EXPECT_NE(a, MakeList(kPosix, {"/a/x/"}, {"/a/"}));

    a.Clear();
    EXPECT_TRUE(a.Includes().empty());
    EXPECT_TRUE(a.Excludes().empty());
}

}  // namespace
}  // namespace vm
