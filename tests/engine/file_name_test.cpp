/*
 * Tests for CFileName, which splits a path written in Windows or POSIX style into root, directory,
 * name and extension and answers questions about that split. Table-driven cases check every part
 * and the long-prefix, UNC and relative flags, then single tests cover reparsing after SetPath,
 * the last part as written, counting and cutting directory levels, and stepping up to the parent.
 * Each object is built with an explicit PathStyle, so the same string can split differently per
 * style.
 */
#include "engine/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

constexpr PathStyle kWin = PathStyle::Windows();
constexpr PathStyle kPosix = PathStyle::Posix();

// One expected split: the root keeps its trailing separator, the directory holds everything
// between root and name with its own trailing separator, and the name and extension part at the
// last dot, which belongs to neither.
struct ParseCase {
    PathStyle style;
    const char* path;
    const char* root;
    const char* directory;
    const char* name;
    const char* extension;
    bool longPrefix;
    bool unc;
    bool relative;
};

TEST(FileNameTest, SplitsPathsIntoParts) {
    // The edge cases show the rules: `C:\.hidden` has an empty name and extension "hidden", so a
    // leading dot still splits; `\\srv` with no share keeps only `\\` as root and takes "srv" as
    // the name; `\Users\x.txt` and "C:file.txt" get no root and count as relative; the empty path
    // is relative with every part empty.
    const ParseCase cases[] = {
        {kWin, R"(C:\Users\Me\report.txt)", R"(C:\)", R"(Users\Me\)", "report", "txt", false, false,
         false},
        {kWin, R"(C:\)", R"(C:\)", "", "", "", false, false, false},
        {kWin, R"(C:\Users\Me\)", R"(C:\)", R"(Users\Me\)", "", "", false, false, false},
        {kWin, R"(C:\dir.d\noext)", R"(C:\)", R"(dir.d\)", "noext", "", false, false, false},
        {kWin, R"(C:\.hidden)", R"(C:\)", "", "", "hidden", false, false, false},
        {kWin, R"(C:\a.tar.gz)", R"(C:\)", "", "a.tar", "gz", false, false, false},
        {kWin, R"(\\?\C:\Data\a.b.c)", R"(\\?\C:\)", R"(Data\)", "a.b", "c", true, false, false},
        {kWin, R"(\\?\UNC\srv\share\dir\x.txt)", R"(\\?\UNC\srv\share\)", R"(dir\)", "x", "txt",
         true, true, false},
        {kWin, R"(\\srv\share\dir\x)", R"(\\srv\share\)", R"(dir\)", "x", "", false, true, false},
        {kWin, R"(\\srv\share\)", R"(\\srv\share\)", "", "", "", false, true, false},
        {kWin, R"(\\srv)", R"(\\)", "", "srv", "", false, true, false},
        {kWin, "report.txt", "", "", "report", "txt", false, false, true},
        {kWin, R"(dir\sub\file.txt)", "", R"(dir\sub\)", "file", "txt", false, false, true},
        {kWin, R"(\Users\x.txt)", "", R"(\Users\)", "x", "txt", false, false, true},
        {kWin, "C:file.txt", "", "", "C:file", "txt", false, false, true},
        {kWin, "", "", "", "", "", false, false, true},
        {kPosix, "/home/me/docs/a.txt", "/", "home/me/docs/", "a", "txt", false, false, false},
        {kPosix, "/", "/", "", "", "", false, false, false},
        {kPosix, "/home/me/", "/", "home/me/", "", "", false, false, false},
        {kPosix, "/home/.bashrc", "/", "home/", "", "bashrc", false, false, false},
        {kPosix, "/v1.2/file", "/", "v1.2/", "file", "", false, false, false},
        {kPosix, "docs/a.txt", "", "docs/", "a", "txt", false, false, true},
        {kPosix, "a.txt", "", "", "a", "txt", false, false, true},
        // Backslashes are ordinary characters in POSIX names.
        {kPosix, R"(\\srv\share\x.txt)", "", "", R"(\\srv\share\x)", "txt", false, false, true},
        {kPosix, "", "", "", "", "", false, false, true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.path);
        const CFileName name(c.path, c.style);
        EXPECT_EQ(name.Root(), c.root);
        EXPECT_EQ(name.Directory(), c.directory);
        EXPECT_EQ(name.Name(), c.name);
        EXPECT_EQ(name.Extension(), c.extension);
        EXPECT_EQ(name.LongPrefix(), c.longPrefix);
        EXPECT_EQ(name.Unc(), c.unc);
        EXPECT_EQ(name.IsRelative(), c.relative);
        // RootAndDirectory must equal the plain join of the two parts, so nothing is added or lost
        // where they meet, e.g. `C:\` and `Users\Me\` give `C:\Users\Me\`.
        EXPECT_EQ(name.RootAndDirectory(), std::string(c.root) + c.directory);
    }
}

TEST(FileNameTest, ReparsesOnlyWhenThePathChanges) {
    CFileName name(R"(C:\a\b.txt)", kWin);
    const CFileName copy = name;
    // The new path replaces the whole split: the drive root gives way to the share root, and the
    // name becomes empty because the new path ends in a separator.
    name.SetPath(R"(\\srv\share\x\)");
    EXPECT_EQ(name.Root(), R"(\\srv\share\)");
    EXPECT_EQ(name.Directory(), R"(x\)");
    EXPECT_TRUE(name.Unc());
    EXPECT_EQ(name.Name(), "");
    // The copy keeps its own parts.
    EXPECT_EQ(copy.Root(), R"(C:\)");
    EXPECT_EQ(copy.Name(), "b");
}

TEST(FileNameTest, FileNameWithExtensionIsTheLastPartAsWritten) {
    const struct {
        PathStyle style;
        const char* path;
        const char* expected;
    } cases[] = {
        {kWin, R"(C:\Users\Me\report.txt)", "report.txt"},
        {kWin, R"(C:\Users\Me\README)", "README"},
        {kWin, R"(C:\Users\Me\)", ""},
        {kPosix, "/home/.bashrc", ".bashrc"},
        // A trailing dot is part of a POSIX name; it must not be lost.
        {kPosix, "/home/file.", "file."},
        {kPosix, "a.b.c", "a.b.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // "/home/file." must give "file." although the name is "file" and the extension empty, so
        // the result is the last part of the path itself, not name and extension joined again.
        EXPECT_EQ(CFileName(c.path, c.style).FileNameWithExtension(), c.expected);
    }
}

TEST(FileNameTest, FirstLevelsAndDepth) {
    const CFileName win(R"(C:\Users\Me\Docs\a.txt)", kWin);
    // Levels count the directory parts after the root: `Users\Me\Docs\` gives 3; the file name is
    // no level.
    EXPECT_EQ(win.DirectoryLevels(), 3);
    // FirstLevels clamps its count: 0 or below yields only the root, and 9, past the depth of 3,
    // yields root and the whole directory.
    EXPECT_EQ(win.FirstLevels(-1), R"(C:\)");
    EXPECT_EQ(win.FirstLevels(0), R"(C:\)");
    EXPECT_EQ(win.FirstLevels(1), R"(C:\Users\)");
    EXPECT_EQ(win.FirstLevels(3), R"(C:\Users\Me\Docs\)");
    EXPECT_EQ(win.FirstLevels(9), R"(C:\Users\Me\Docs\)");

    // In the long UNC form all of `\\?\UNC\srv\share\` is root, so only `a\b\` counts, giving 2
    // levels.
    const CFileName share(R"(\\?\UNC\srv\share\a\b\c.txt)", kWin);
    EXPECT_EQ(share.DirectoryLevels(), 2);
    EXPECT_EQ(share.FirstLevels(1), R"(\\?\UNC\srv\share\a\)");

    const CFileName posix("/home/me/docs/a.txt", kPosix);
    EXPECT_EQ(posix.DirectoryLevels(), 3);
    EXPECT_EQ(posix.FirstLevels(0), "/");
    EXPECT_EQ(posix.FirstLevels(2), "/home/me/");
    // A file directly below the root has no directory levels.
    EXPECT_EQ(CFileName("/b.txt", kPosix).DirectoryLevels(), 0);
}

TEST(FileNameTest, ParentStepWalksUpToTheRootAndStops) {
    const struct {
        PathStyle style;
        const char* start;
        std::vector<std::string> steps;  // each path after one step, until refused
    } cases[] = {
        {kWin, R"(C:\Users\Me\report.txt)", {R"(C:\Users\Me\)", R"(C:\Users\)", R"(C:\)"}},
        {kWin, R"(\\?\C:\a\)", {R"(\\?\C:\)"}},
        {kWin, R"(\\srv\share\d\e\)", {R"(\\srv\share\d\)", R"(\\srv\share\)"}},
        {kWin, R"(C:\)", {}},
        {kPosix, "/home/me/a.txt", {"/home/me/", "/home/", "/"}},
        {kPosix, "/", {}},
        {kPosix, "a/b/", {"a/", ""}},
        {kPosix, "", {}},
    };
    // Each step drops the last part, a file name or one directory, and ParentStep returns false
    // once only the root or nothing is left; a relative "a/b/" goes to "a/", then to the empty
    // path, which refuses.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        CFileName name(c.start, c.style);
        for (const std::string& expected : c.steps) {
            // A refused step ends the whole test here, since every later expected path would be
            // compared against the wrong state.
            ASSERT_TRUE(name.ParentStep());
            EXPECT_EQ(name.Path(), expected);
        }
        const std::string last = name.Path();
        // A refused step must leave the path exactly as it was.
        EXPECT_FALSE(name.ParentStep());
        EXPECT_EQ(name.Path(), last);
    }
}

}  // namespace
}  // namespace vm
