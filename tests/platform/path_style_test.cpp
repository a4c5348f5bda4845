/*
 * Checks the path comparison rules of PathStyle and the program's own locations. Posix compares
 * bytes, so case matters and 'a' sorts after 'A'; Windows folds case and also takes '/' as a
 * separator. SortByPath is checked against std::sort driven by ComparePaths, for both styles. The
 * directory and error-text tests read the environment and the C library of the running system.
 */
#include "platform/path_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/error_codes.h"
#include "platform/program_paths.h"

namespace vm {
namespace {

// Each case expects the sign of ComparePaths and that PathsEqual agrees with a result of 0; for
// example Posix gives 1 for a.txt against A.txt because byte 0x61 is above 0x41, while Windows
// gives -1 for a against B once case is folded.
TEST(PathStyle, PosixComparesBytesWindowsFoldsCase) {
    struct Case {
        const char* a;
        const char* b;
        PathStyle style;
        int expected;
    } cases[] = {
        {"/data/a.txt", "/data/A.txt", PathStyle::Posix(), 1},
        {"/data/A.txt", "/data/a.txt", PathStyle::Posix(), -1},
        {"C:\\Data\\", "c:\\DATA\\", PathStyle::Windows(), 0},
        {"C:\\Data\\a", "C:\\Data\\B", PathStyle::Windows(), -1},
        {"/x/", "/x/", PathStyle::Posix(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComparePaths(c.a, c.b, c.style), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(PathsEqual(c.a, c.b, c.style), c.expected == 0);
    }
}

TEST(PathStyle, StartsWithFollowsTheStyle) {
    EXPECT_TRUE(PathStartsWith("C:\\DATA\\Sub\\", "c:\\data\\", PathStyle::Windows()));
    EXPECT_FALSE(PathStartsWith("/DATA/Sub/", "/data/", PathStyle::Posix()));
    EXPECT_TRUE(PathStartsWith("/data/Sub/", "/data/", PathStyle::Posix()));
    // A path shorter than the prefix never starts with it.
    EXPECT_FALSE(PathStartsWith("/da", "/data/", PathStyle::Posix()));
    EXPECT_TRUE(PathStyle::Windows().IsSeparator('/'));
    EXPECT_FALSE(PathStyle::Posix().IsSeparator('\\'));
}

TEST(PathStyle, SortByPathGivesThePathOrder) {
    // Names that share their first eight bytes, end within them, or differ
    // only past them; directory names with their separator.
    const std::vector<std::string> names = {
        "f000100.dat", "f000100.da", "f000100.dat2", "f0001",    "f0001/",   "f0001.txt",
        "a",           "A",          "a/",           "ab",       "abcdefgh", "abcdefgh/",
        "abcdefg",     "Abcdefgh",   "\xc3\xa4.txt", "\xc3\x84", "z",        "Z.TXT",
        "f000100.dat",
    };
    // The reference order comes from ComparePaths itself; SortByPath sorts pointers into names
    // through a key function that returns the string, so the strings themselves stay in place.
    for (const PathStyle style : {PathStyle::Posix(), PathStyle::Windows()}) {
        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end(),
                  [style](const std::string& a, const std::string& b) {
                      return ComparePaths(a, b, style) < 0;
                  });
        std::vector<const std::string*> sorted;
        for (const std::string& name : names)
            sorted.push_back(&name);
        SortByPath(
            sorted, [](const std::string* name) -> const std::string& { return *name; }, style);
        ASSERT_EQ(sorted.size(), expected.size());
        // Names equal under the comparison may come in either order.
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(ComparePaths(*sorted[i], expected[i], style), 0) << i << " " << *sorted[i];
    }
}

// POSIX places: the program directory and the XDG settings directory.
#ifndef _WIN32
TEST(ProgramPaths, DirectoriesEndInSeparator) {
    const std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // rfind with position 0 can only match at the start, so this checks that the program path lies
    // inside the program directory.
    EXPECT_EQ(ProgramPath().rfind(dir, 0), 0u);

    setenv("XDG_CONFIG_HOME", "/tmp/vm-xdg", 1);
    EXPECT_EQ(UserSettingsDirectory(), "/tmp/vm-xdg/Vaultmoor/");
    unsetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset, the settings directory falls back to .config under HOME.
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserSettingsDirectory(), "/home/someone/.config/Vaultmoor/");
}
#endif

TEST(ErrorCodes, TextsComeFromTheCLibrary) {
#ifdef _WIN32
    GTEST_SKIP() << "errno values and the C library's texts are POSIX; Windows has its own";
#endif
    EXPECT_EQ(SystemErrorText(err::kFileNotFound), "No such file or directory");
    // EPERM is accepted as access denied and ENOTDIR as not found.
    EXPECT_TRUE(IsAccessDenied(EPERM));
    EXPECT_TRUE(IsNotFound(ENOTDIR));
}

}  // namespace
}  // namespace vm
