/*
 * Checks how paths are shortened for the recent-job menu and how its items are built. CompactPath
 * keeps as many leading characters as fit, then "...", then the last separator and the file name.
 * CRecentJobMenu::Build trims the settings' list to the limit and returns items newest first, each
 * pointing back to its list entry.
 */
#include "presentation/main_window/recent_job_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "presentation/main_window/compact_path.h"
#include "settings/settings.h"

namespace vm {
namespace {

TEST(CompactPath, KeepsTheStartAndTheFileName) {
    struct Case {
        const char* path;
        std::size_t maxChars;
        const char* expected;
    };
    // For 21 characters, the file part "/daily.vmj" takes 10 and the ellipsis 3, leaving 8 for the
    // start, "/home/u/". The start is cut by count and not at a separator, as the Windows case
    // shows.
    const Case cases[] = {
        {"/home/u/jobs/daily.vmj", 79, "/home/u/jobs/daily.vmj"},
        {"/home/u/jobs/daily.vmj", 22, "/home/u/jobs/daily.vmj"},
        {"/home/u/jobs/daily.vmj", 21, "/home/u/.../daily.vmj"},
        {"/home/u/jobs/daily.vmj", 13, ".../daily.vmj"},
        // The name alone is too long: its start between two ellipses.
        {"/home/u/jobs/daily.vmj", 12, ".../daily..."},
        {"/home/u/jobs/daily.vmj", 7, "......."},
        // A bare name is cut at its end.
        {"a-very-long-job-name.vmj", 10, "a-very-..."},
        // Characters, not bytes, count.
        {"/home/jörg/sicherung/täglich.vmj", 24, "/home/jör.../täglich.vmj"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompactPath(c.path, c.maxChars, PathStyle::Posix()), c.expected)
            << c.path << " " << c.maxChars;
    // Here 24 minus 3 minus the 10 of "\daily.vmj" leaves 11 characters, "C:\Users\me".
    EXPECT_EQ(CompactPath(R"(C:\Users\me\Documents\Jobs\daily.vmj)", 24, PathStyle::Windows()),
              R"(C:\Users\me...\daily.vmj)");
}

TEST(CompactPath, LongPathFitsTheMenuBuffer) {
    const std::string path = "/media/backup-drive/" + std::string(100, 'd') + "/weekly.vmj";
    const std::string text = CompactPath(path, CRecentJobMenu::kMaxPathChars, PathStyle::Posix());
    // The menu limit gives a text of 79 characters.
    EXPECT_EQ(text.size(), 79U);
    EXPECT_TRUE(text.starts_with("/media/backup-drive/ddd"));
    EXPECT_TRUE(text.ends_with(".../weekly.vmj"));
}

TEST(RecentJobMenu, NewestFirstWithinTheLimit) {
    CSettings settings;
    settings.SetMaxRecentJobs(3);
    for (const char* entry : {"/j/one.vmj", "/j/two.vmj", "/j/three.vmj", "/j/four.vmj"})
        settings.RecentJobs().Append(entry);

    // Build also drops the oldest entry from the settings, so the three items cover the newest
    // three.
    const auto items = CRecentJobMenu::Build(settings);
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].text, "four.vmj");
    EXPECT_EQ(items[1].text, "three.vmj");
    EXPECT_EQ(items[2].text, "two.vmj");
    // The oldest entry left the list itself; indexes point into it.
    ASSERT_EQ(settings.RecentJobs().Size(), 3U);
    EXPECT_EQ(settings.RecentJobs()[items[0].entry], "/j/four.vmj");
    EXPECT_EQ(settings.RecentJobs()[items[2].entry], "/j/two.vmj");
}

TEST(RecentJobMenu, FileNameOrShortenedFullPath) {
    EXPECT_EQ(CRecentJobMenu::ItemText("/home/u/jobs/daily.vmj", false), "daily.vmj");
    EXPECT_EQ(CRecentJobMenu::ItemText("jobs/daily.vmj", false), "daily.vmj");
    EXPECT_EQ(CRecentJobMenu::ItemText("daily.vmj", false), "daily.vmj");
    EXPECT_EQ(CRecentJobMenu::ItemText("/home/u/jobs/daily.vmj", true), "/home/u/jobs/daily.vmj");
    // 1 + 90 + 10 = 101 characters are cut to 79: the slash, 65 x's, "..." and "/daily.vmj".
    const std::string longPath = "/" + std::string(90, 'x') + "/daily.vmj";
    EXPECT_EQ(CRecentJobMenu::ItemText(longPath, true),
              "/" + std::string(65, 'x') + ".../daily.vmj");
}

}  // namespace
}  // namespace vm
