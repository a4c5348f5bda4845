/*
 * Checks the rules behind the confirmation, log and archive settings pages. LeadingNumber reads
 * the number at the start of an edit field's text, and the page rules clamp or keep the values it
 * returns. The enabling functions turn check states and choices into which controls are enabled.
 * FakeLookup supplies nested and labelled drives so that LogBackupDrive and PartBelowDrive run
 * without real mounts. The zip rules map stored values to combo indexes and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "job/backup_job.h"
#include "presentation/job_settings/confirmation_page_rules.h"
#include "presentation/job_settings/log_page_rules.h"
#include "presentation/job_settings/zip_page_rules.h"
#include "presentation/widgets/leading_number.h"

namespace vm {
namespace {

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        std::int32_t number;
    };
    // Leading spaces are skipped, and a sign counts only right before the digits. Leading zeros
    // stay decimal, and values beyond the int32 range saturate at its limits.
    const Case cases[] = {
        {"30", 30},
        {"  45", 45},
        {"12 seconds", 12},
        {"7x9", 7},
        {"", 0},
        {"abc", 0},
        {"-3", -3},
        {"+8", 8},
        {"- 3", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
        {"0042", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(ConfirmationSeconds, KeepsTheCountdownBetweenFiveSecondsAndTwoHours) {
    struct Case {
        const char* text;
        std::int32_t seconds;
    };
    // The number is clamped to 5 through 7200 seconds. Text without a number reads as 0 and so
    // gives 5.
    const Case cases[] = {
        {"2", 5},         {"5", 5}, {"30", 30},  {"7200", 7200}, {"7201", 7200},
        {"100000", 7200}, {"", 5},  {"none", 5}, {"-60", 5},     {"120 s", 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmationSeconds(c.text), c.seconds) << '"' << c.text << '"';
}

TEST(ConfirmationEnabling, TheListCheckGovernsItsGroup) {
    struct Case {
        bool showList;
        bool autoContinue;
        ConfirmationEnabling enabling;
    };
    const Case cases[] = {
        {false, false, {false, false}},
        // The countdown stays off without the list, however the check stands.
        {false, true, {false, false}},
        {true, false, {true, false}},
        {true, true, {true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfirmationEnablingFor(c.showList, c.autoContinue), c.enabling)
            << c.showList << c.autoContinue;
}

TEST(LogPageRules, NumberOfLogFilesHasNoRangeCheck) {
    // Unlike the countdown, the count is taken as read, negative values included.
    EXPECT_EQ(NumLogfilesFromText("0"), 0);
    EXPECT_EQ(NumLogfilesFromText("1000 files"), 1000);
    EXPECT_EQ(NumLogfilesFromText("-4"), -4);
    EXPECT_EQ(NumLogfilesFromText("many"), 0);
}

TEST(LogPageRules, EnablingFollowsTheTarget) {
    struct Case {
        std::int32_t target;
        LogPageEnabling enabling;
    };
    // The first flag is on for every target but none, the second only for a fixed path and the
    // third only for the target drive.
    const Case cases[] = {
        {CBackupJob::kLogNone, {false, false, false}},
        {CBackupJob::kLogTargetDirectory, {true, false, false}},
        {CBackupJob::kLogFixedPath, {true, true, false}},
        {CBackupJob::kLogTargetDrive, {true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogPageEnablingFor(c.target), c.enabling) << c.target;
}

// A machine with "/" and two drives, "/media/usb/" labelled BACKUP and
// "/media/usb/inner/" mounted inside it, plus a second BACKUP drive that the
// settings ignore.
DriveLookup FakeLookup() {
    DriveLookup lookup;
    // The nested mount point is tried before its parent, so paths under "/media/usb/inner/" map
    // there; everything else falls to "/".
    lookup.mountPointOf = [](const std::string& path) -> std::string {
        for (const char* drive : {"/media/usb/inner/", "/media/usb/", "/mnt/other/"})
            if (path.rfind(drive, 0) == 0)
                return drive;
        return "/";
    };
    lookup.driveByLabel = [](const std::string& label, std::string_view ignore) -> std::string {
        // The label match is case-sensitive, so "backup" finds nothing.
        if (label != "BACKUP")
            return {};
        // Two drives carry BACKUP, and the ignore text picks which one is found: "/media/usb/"
        // only when "/mnt/other/" is ignored.
        return ignore == "/mnt/other/" ? "/media/usb/" : "/mnt/other/";
    };
    lookup.programDirectory = "/opt/vaultmoor/";
    return lookup;
}

TEST(LogPageRules, BackupDriveFollowsTheTargetSettings) {
    struct Case {
        std::int32_t type;
        const char* fixedPath;
        const char* label;
        const char* labelDirectory;
        const char* ignore;
        const char* drive;
    };
    // A fixed target gives the mount point of its path. An empty or relative path gives none, even
    // though the fake lookup would answer "/".
    const Case cases[] = {
        {CBackupJob::kTargetFixedPath, "/media/usb/backup/", "", "", "", "/media/usb/"},
        {CBackupJob::kTargetFixedPath, "/home/anna/backup/", "", "", "", "/"},
        {CBackupJob::kTargetFixedPath, "", "", "", "", ""},
        {CBackupJob::kTargetFixedPath, "relative/", "", "", "", ""},
        {CBackupJob::kTargetDriveLabel, "", "BACKUP", "sets/", "/mnt/other/", "/media/usb/"},
        {CBackupJob::kTargetDriveLabel, "", "BACKUP", "sets/", "", "/mnt/other/"},
        // The labelled drive's directory may be another drive mounted there.
        {CBackupJob::kTargetDriveLabel, "", "BACKUP", "/inner/sets/", "/mnt/other/",
         "/media/usb/inner/"},
        {CBackupJob::kTargetDriveLabel, "", "backup", "", "", ""},
        {CBackupJob::kTargetDriveLabel, "", "", "", "", ""},
        {CBackupJob::kTargetProgramDrive, "/media/usb/x/", "BACKUP", "", "", "/"},
        {7, "/media/usb/x/", "", "", "", ""},
    };
    const DriveLookup lookup = FakeLookup();
    for (const Case& c : cases) {
        CBackupJob job;
        job.targetType = c.type;
        job.targetFixedPath = c.fixedPath;
        job.targetDriveLabel = c.label;
        job.targetDriveLabelDirectory = c.labelDirectory;
        // For a labelled target, the label directory under the labelled drive decides the mount
        // point, so "/inner/sets/" under "/media/usb/" lands on the inner drive. A program-drive
        // target uses the program directory's drive, "/" here, and an unknown type gives none.
        EXPECT_EQ(LogBackupDrive(job, c.ignore, lookup), c.drive)
            << c.type << ' ' << c.fixedPath << ' ' << c.label << ' ' << c.labelDirectory;
    }
}

TEST(LogPageRules, PartBelowTheDrive) {
    const DriveLookup lookup = FakeLookup();
    // The mount point is cut from the front, nested mounts included; for "/" only the leading
    // separator goes.
    EXPECT_EQ(PartBelowDrive("/media/usb/logs/", lookup), "logs/");
    EXPECT_EQ(PartBelowDrive("/media/usb/", lookup), "");
    EXPECT_EQ(PartBelowDrive("/media/usb/inner/a/b/", lookup), "a/b/");
    EXPECT_EQ(PartBelowDrive("/var/log/vaultmoor/", lookup), "var/log/vaultmoor/");
}

TEST(ZipPageRules, LevelIndexMapping) {
    const std::int32_t levels[] = {0, 1, 3, 5, 7, 9};
    // Index and level map both ways over the six items.
    for (int index = 0; index < kCompressionLevelCount; ++index) {
        EXPECT_EQ(CompressionLevelFromIndex(index), levels[index]) << index;
        EXPECT_EQ(CompressionLevelIndex(levels[index]), index) << levels[index];
    }
    struct Case {
        std::int32_t level;
        int index;
    };
    // Levels between the items and outside 0 to 9.
    const Case cases[] = {{2, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 5}, {25, 5}, {-1, 0}};
    // A level between two items takes the lower one, so 4 gives index 2 for level 3. Levels above
    // 9 give the last index and levels below 0 the first.
    for (const Case& c : cases)
        EXPECT_EQ(CompressionLevelIndex(c.level), c.index) << c.level;
    EXPECT_EQ(CompressionLevelTexts(),
              (std::vector<TextId>{TextId::kLevelNone, TextId::kLevelVeryFast, TextId::kLevelFast,
                                   TextId::kLevelNormal, TextId::kLevelHigh, TextId::kLevelUltra}));
}

TEST(ZipPageRules, FormatGranularityAndFilename) {
    EXPECT_EQ(FormatIndex(CBackupJob::kFormatZip), 0);
    EXPECT_EQ(FormatIndex(CBackupJob::kFormat7z), 1);
    // Any format but 7z shows as zip.
    EXPECT_EQ(FormatIndex(2), 0);
    EXPECT_EQ(FormatIndex(-1), 0);
    // Granularities 1 to 10 sit at index value minus one, clamped at both ends.
    EXPECT_EQ(GranularityIndex(1), 0);
    EXPECT_EQ(GranularityIndex(10), 9);
    EXPECT_EQ(GranularityIndex(0), 0);
    EXPECT_EQ(GranularityIndex(11), 9);
    EXPECT_EQ(GranularityFromIndex(4), 5);
    // An empty name falls back to "-Files-".
    EXPECT_EQ(ArchiveFilenameFromText(""), "-Files-");
    EXPECT_EQ(ArchiveFilenameFromText("Loose"), "Loose");
}

TEST(ZipPageRules, MethodsPerFormat) {
    EXPECT_EQ(EncryptionMethodTexts(CBackupJob::kFormatZip),
              (std::vector<TextId>{TextId::kZipCrypto, TextId::kAes256}));
    EXPECT_EQ(EncryptionMethodTexts(CBackupJob::kFormat7z), (std::vector<TextId>{TextId::kAes256}));
    // An unknown format offers the zip methods.
    EXPECT_EQ(EncryptionMethodTexts(3), (std::vector<TextId>{TextId::kZipCrypto, TextId::kAes256}));
    struct Case {
        std::int32_t format;
        std::int32_t method;
        int index;
    };
    const Case shown[] = {
        {CBackupJob::kFormatZip, CBackupJob::kZipCrypto, 0},
        {CBackupJob::kFormatZip, CBackupJob::kAes256, 1},
        {CBackupJob::kFormat7z, CBackupJob::kZipCrypto, 0},
        {CBackupJob::kFormat7z, CBackupJob::kAes256, 0},
    };
    // 7z lists only AES-256, so any stored method shows at index 0.
    for (const Case& c : shown)
        EXPECT_EQ(EncryptionMethodIndex(c.format, c.method), c.index) << c.format << c.method;
    EXPECT_EQ(EncryptionMethodFromIndex(CBackupJob::kFormatZip, 0), CBackupJob::kZipCrypto);
    EXPECT_EQ(EncryptionMethodFromIndex(CBackupJob::kFormatZip, 1), CBackupJob::kAes256);
    EXPECT_EQ(EncryptionMethodFromIndex(CBackupJob::kFormat7z, 0), CBackupJob::kAes256);
}

TEST(ZipPageRules, Enabling) {
    struct Case {
        bool compression;
        bool granularity;
        std::int32_t format;
        bool encrypt;
        ZipPageEnabling enabling;
    };
    // Every flag needs compression. The second also needs the granularity check, the third 7z, the
    // fourth encryption, and the fifth both 7z and encryption.
    const Case cases[] = {
        {false, true, CBackupJob::kFormat7z, true, {false, false, false, false, false}},
        {true, false, CBackupJob::kFormatZip, false, {true, false, false, false, false}},
        {true, true, CBackupJob::kFormatZip, false, {true, true, false, false, false}},
        {true, true, CBackupJob::kFormatZip, true, {true, true, false, true, false}},
        {true, true, CBackupJob::kFormat7z, false, {true, true, true, false, false}},
        {true, false, CBackupJob::kFormat7z, true, {true, false, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipPageEnablingFor(c.compression, c.granularity, c.format, c.encrypt), c.enabling)
            << c.compression << c.granularity << c.format << c.encrypt;
}

}  // namespace
}  // namespace vm
