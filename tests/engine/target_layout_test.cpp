/*
 * Checks TargetLayout::FromJob, which takes a job's drive prefix, drive postfix and archive name
 * and swaps any that could lead out of the target for its default, and CTargetMapping, which
 * builds target and archive paths from that layout for POSIX and Windows paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/target_mapping.h"
#include "job/backup_job.h"
#include "platform/path_style.h"

namespace vm {
namespace {

// The names a job adds to target paths stay one level inside the target;
// any that could leave it falls back to its default.
TEST(TargetLayoutTest, NamesThatWouldLeaveTheTargetFallBackToTheirDefaults) {
    const CBackupJob defaults;
    const std::string prefix = defaults.drivePrefix;
    const std::string filename = defaults.archiveFilename;
    // Each row gives prefix, postfix and archive name and the values FromJob should keep: a name
    // with '/', '\' or a NUL byte, or one that is exactly "." or "..", falls back, the postfix to
    // empty; "..." and "..x" are kept.
    const struct {
        std::string prefix;
        std::string postfix;
        std::string filename;
        std::string expectedPrefix;
        std::string expectedPostfix;
        std::string expectedFilename;
    } cases[] = {
        {"Disk-", "_copy", "Archive", "Disk-", "_copy", "Archive"},
        {"../victim", "", "../x", prefix, "", filename},
        {"..", "x", "..", prefix, "x", filename},
        {".", "", ".", prefix, "", filename},
        {"a/b", "c\\d", "e\\f", prefix, "", filename},
        {std::string("a\0b", 3), std::string("c\0", 2), std::string("x\0y", 3), prefix, "",
         filename},
        // Prefix and postfix that together would name the target root or
        // its parent.
        {"", "", "", prefix, "", filename},
        {".", ".", "x", prefix, "", "x"},
        {"x", ".", "x", "x", "", "x"},
        {"", "_only", "x", "", "_only", "x"},
        {"...", "", "..x", "...", "", "..x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix + "|" + c.postfix + "|" + c.filename);
        CBackupJob job;
        job.drivePrefix = c.prefix;
        job.drivePostfix = c.postfix;
        job.archiveFilename = c.filename;
        const TargetLayout layout = TargetLayout::FromJob(job);
        // The pair rows: empty prefix with empty postfix, or "." with "." (making ".."), drop the
        // prefix to its default; "x" with "." keeps "x" and only the lone "." postfix is dropped.
        EXPECT_EQ(layout.drivePrefix, c.expectedPrefix);
        EXPECT_EQ(layout.drivePostfix, c.expectedPostfix);
        EXPECT_EQ(layout.archiveFilename, c.expectedFilename);
    }
}

TEST(TargetLayoutTest, MappedPathsStayInsideTheTarget) {
    CBackupJob job;
    job.subdirectories = CBackupJob::kLayoutDriveDirectory;
    job.drivePrefix = "../victim";
    job.archiveFilename = "../x";
    job.compressionEnable = true;
    job.granularityEnable = false;
    const std::string prefix = CBackupJob().drivePrefix;
    const std::string archive = CBackupJob().archiveFilename;
    const struct {
        PathStyle style;
        std::string target;
        std::string common;
        std::string source;
        std::string expectedDirectory;
    } cases[] = {
        {PathStyle::Posix(), "/t/", "/src/", "/src/a.txt", "/t/" + prefix + "/src/"},
        {PathStyle::Windows(), "C:\\t\\", "D:\\src\\", "D:\\src\\a.txt",
         "C:\\t\\" + prefix + "D\\src\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // kLayoutDriveDirectory puts each file under target + prefix + the source's drive part: on
        // POSIX the whole path "/src/" follows the prefix, on Windows "D" without its colon, then
        // "\src\".
        const CTargetMapping mapping(TargetLayout::FromJob(job), c.target, c.common, c.style);
        const CFileName source(c.source, c.style);
        EXPECT_EQ(mapping.MapToTarget(source), c.expectedDirectory + "a.txt");
        // The rejected archive name "../x" gives way to the default, with ".zip" added.
        EXPECT_EQ(mapping.ArchivePath(source), c.expectedDirectory + archive + ".zip");
    }
}

}  // namespace
}  // namespace vm
