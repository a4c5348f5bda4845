#include "engine/confirmation_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_array_paths.h"

namespace vm {
namespace {

CFileArray ArrayOf(const std::vector<std::string>& paths, PathStyle style) {
    CFileArray array(style);
    for (const std::string& path : paths) {
        ENTRY entry;
        entry.Path = path;
        array.InsertOrReplace(std::move(entry));
    }
    return array;
}

struct KeepCase {
    const char* name;
    PathStyle style;
    std::vector<std::string> removed;
    std::vector<std::string> dirDeleteList;
    std::vector<std::string> expected;
};

class KeepDirectoriesTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepDirectoriesTest, TakesDirectoriesOfKeptFilesOutOfTheDirectoryList) {
    const KeepCase& c = GetParam();
    CFileArray dirs = ArrayOf(c.dirDeleteList, c.style);
    KeepDirectoriesOfRemovedFiles(ArrayOf(c.removed, c.style), dirs);
    EXPECT_EQ(Paths(dirs), c.expected);
    // The list stays sorted and searchable.
    for (const std::string& path : c.expected)
        EXPECT_GE(dirs.Find(path), 0) << path;
}

const PathStyle kPosix = PathStyle::Posix();
const PathStyle kWin = PathStyle::Windows();

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepDirectoriesTest,
    ::testing::Values(
        // A source directory vanished: its copy and everything in it was to
        // go. The user keeps one file deep inside: that directory and its
        // ancestors stay, a sibling directory still goes.
        KeepCase{"KeptFileKeepsItsDirectoryAndAncestors",
                 kPosix,
                 {"/t/gone/sub/keep.txt"},
                 {"/t/gone/", "/t/gone/other/", "/t/gone/sub/"},
                 {"/t/gone/other/"}},
        // The walk stops at the first level not in the list: a directory
        // above a gap stays listed.
        KeepCase{"StopsAtTheFirstLevelNotInTheList",
                 kPosix,
                 {"/t/a/b/c/f"},
                 {"/t/a/", "/t/a/b/c/"},
                 {"/t/a/"}},
        // Two kept files of one directory: the second finds it gone and
        // leaves the rest alone.
        KeepCase{"TwoFilesOfOneDirectory",
                 kPosix,
                 {"/t/d/x", "/t/d/y", "/t/e/z"},
                 {"/t/d/", "/t/e/", "/t/f/"},
                 {"/t/f/"}},
        KeepCase{"NoRemovedFilesChangeNothing", kPosix, {}, {"/t/a/"}, {"/t/a/"}},
        KeepCase{"FileOfAKeptDirectoryOutsideTheList", kPosix, {"/t/x/f"}, {"/t/y/"}, {"/t/y/"}},
        // Windows paths: levels compared without case, up to the drive.
        KeepCase{"WindowsDriveLevels",
                 kWin,
                 {"D:\\Backup\\Old\\Deep\\file.doc"},
                 {"D:\\Backup\\old\\", "d:\\backup\\OLD\\deep\\", "D:\\Backup\\Other\\"},
                 {"D:\\Backup\\Other\\"}}),
    [](const ::testing::TestParamInfo<KeepCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vm
