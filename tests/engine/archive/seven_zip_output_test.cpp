/*
 * Tests, without starting any process, the functions that turn 7-Zip's text output into data: the
 * technical listing into members, the failure blocks into paths and error numbers, and time
 * strings into a CDateTime with its fraction in ticks. It also covers the progress stream, which
 * is redrawn with backspaces and arrives in pieces, the texts and mapping of result codes, and
 * which names a list file can carry.
 */
#include "engine/archive/seven_zip_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/archive/archive_result.h"
#include "engine/archive/list_file.h"
#include "engine/archive/seven_zip_progress.h"
#include "platform/error_codes.h"
#include "support/native_path.h"

namespace vm {
namespace {

CDateTime MakeTime(int year, int month, int day, int hour, int minute, int second) {
    CDateTime time;
    time.SetDate(year, month, day);
    time.SetTime(hour, minute, second);
    return time;
}

// A technical listing as 7-Zip writes it for a 7z archive with encrypted
// headers, errors on the same stream.
constexpr const char* kHeaderEncryptedListing =
    "\n7-Zip (z) 26.02 (x64) : Copyright (c) 1999-2026 Igor Pavlov : 2026-06-25\n"
    " 64-bit locale=C.UTF-8 Threads:2 OPEN_MAX:20000\n\n"
    "Scanning the drive for archives:\n1 file, 318 bytes (1 KiB)\n\n"
    "Listing archive: /t/arc.7z\n\n\n"
    "Enter password (will not be echoed):\n"
    "--\nPath = /t/arc.7z\nType = 7z\nPhysical Size = 318\nHeaders Size = 270\n"
    "Method = LZMA2:12 7zAES\nSolid = -\nBlocks = 3\n\n"
    "----------\n"
    "Path = a.txt\nSize = 6\nPacked Size = 16\nModified = 2024-03-07 14:05:09.2055236\n"
    "Attributes = A -rw-r--r--\nCRC = 363A3020\nEncrypted = +\nMethod = LZMA2:12 7zAES:19\n"
    "Block = 0\n\n"
    "Path = sub/empty.txt\nSize = 0\nPacked Size = 0\nModified = 2024-03-07 14:05:10.0000000\n"
    "Attributes = A -rw-r--r--\nEncrypted = -\n\n"
    "Path = sub\nSize = 0\nModified = 2024-03-07 14:00:00\nAttributes = D drwxr-xr-x\n"
    "Encrypted = -\n\n";

// A Zip listing: a folder entry, a name holding " = ", an entry without a
// name and one without a time, a large size; CR LF line ends.
constexpr const char* kZipListing =
    "Listing archive: x.zip\r\n\r\n--\r\nPath = x.zip\r\nType = zip\r\n\r\n"
    "----------\r\n"
    "Path = dir\r\nFolder = +\r\nSize = 0\r\nModified = 2024-01-01 00:00:00\r\n"
    "Encrypted = -\r\n\r\n"
    "Path = a = b.txt\r\nFolder = -\r\nSize = 5000000000\r\n"
    "Modified = 1999-12-31 23:59:58\r\nAttributes = V 01800000 0rw-------\r\n"
    "Encrypted = +\r\n\r\n"
    "Path = \r\nSize = 3\r\n\r\n"
    "Path = untimed.txt\r\nSize = \r\nModified = \r\n";

// Only the blocks after the dashed line are members; the archive's own block before it is not.
// Directories are kept here, so all three blocks are members.
TEST(SevenZipListingTest, ReadsMembersAfterTheArchiveProperties) {
    const SevenZipListing listing = ParseSevenZipListing(kHeaderEncryptedListing);
    EXPECT_TRUE(listing.headersEncrypted);
    ASSERT_EQ(listing.files.size(), 3u);

    EXPECT_EQ(listing.files[0].path, "a.txt");
    EXPECT_EQ(listing.files[0].size, 6u);
    // lastWrite keeps whole seconds; the fraction goes to lastWriteTicks.
    EXPECT_EQ(listing.files[0].lastWrite, MakeTime(2024, 3, 7, 14, 5, 9));
    EXPECT_TRUE(listing.files[0].encrypted);
    EXPECT_FALSE(listing.files[0].directory);

    EXPECT_EQ(listing.files[1].path, "sub/empty.txt");
    EXPECT_EQ(listing.files[1].size, 0u);
    EXPECT_FALSE(listing.files[1].encrypted);

    EXPECT_EQ(listing.files[2].path, "sub");
    EXPECT_TRUE(listing.files[2].directory);
}

// A line is split at its first " = ", which keeps "a = b.txt" whole. A size beyond 32 bits is read
// in full, an empty Size gives 0, an empty Modified leaves a default CDateTime, and "Folder = +"
// marks a directory.
TEST(SevenZipListingTest, ReadsZipEntriesAndOddValues) {
    const SevenZipListing listing = ParseSevenZipListing(kZipListing);
    EXPECT_FALSE(listing.headersEncrypted);
    ASSERT_EQ(listing.files.size(), 4u);

    EXPECT_EQ(listing.files[0].path, "dir");
    EXPECT_TRUE(listing.files[0].directory);

    EXPECT_EQ(listing.files[1].path, "a = b.txt");
    EXPECT_FALSE(listing.files[1].directory);
    EXPECT_EQ(listing.files[1].size, 5000000000u);
    EXPECT_EQ(listing.files[1].lastWrite, MakeTime(1999, 12, 31, 23, 59, 58));
    EXPECT_TRUE(listing.files[1].encrypted);

    EXPECT_EQ(listing.files[2].path, "");
    EXPECT_EQ(listing.files[2].size, 3u);

    EXPECT_EQ(listing.files[3].path, "untimed.txt");
    EXPECT_EQ(listing.files[3].size, 0u);
    EXPECT_EQ(listing.files[3].lastWrite, CDateTime());
}

TEST(SevenZipListingTest, FailedListingHasNoMembers) {
    // The archive's own "Path" line comes before the dashes and is no member.
    const SevenZipListing listing = ParseSevenZipListing(
        "Listing archive: t1.7z\n\n--\nPath = t1.7z\nType = 7z\n\n"
        "ERROR: t1.7z : Cannot open encrypted archive. Wrong password?\n\nErrors: 1\n");
    // An error after the archive's properties yields no members and no header encryption.
    EXPECT_TRUE(listing.files.empty());
    EXPECT_FALSE(listing.headersEncrypted);
}

// A failure is a WARNING or ERROR line followed by a path line. The summary sections repeat the
// same files in "path : errno" form and are not counted a second time, while the archive's own
// error line has no path line after it. That leaves 3 failures.
TEST(SevenZipFailuresTest, ReadsFileBlocksOnly) {
    // 7-Zip names the files as it was given them, in the system's form.
    using test::NativePath;
#ifdef _WIN32
    const std::string absolute = "C:\\abs\\changed.txt";
    const std::string src = "C:\\src";
#else
    const std::string absolute = "/abs/changed.txt";
    const std::string src = "/src";
#endif
    const std::string secret = NativePath("sub/secret.txt");
    const std::string output =
        "Scanning the drive:\n\n"
        "WARNING: errno=2 : No such file or directory\nmissing.txt\n\n"
        "3 files, 14 bytes (1 KiB)\n\nAdd new data to archive: 3 files\n\n\n"
        "WARNING: errno=13 : Permission denied\n" +
        secret +
        "\n\n\n"
        "ERROR: The file changed while it was read\n" +
        absolute +
        "\n\n"
        "ERROR: arc.7z : Cannot open encrypted archive. Wrong password?\n\n"
        "Scan WARNINGS for files and folders:\n\n"
        "missing.txt : errno=2 : No such file or directory\n----------------\n"
        "Scan WARNINGS: 1\n\nWARNINGS for files:\n\n" +
        secret +
        " : errno=13 : Permission denied\n----------------\n"
        "WARNING: Cannot open 1 file\n";

    struct Case {
        std::string currentDirectory;
        std::vector<std::string> paths;
    };
    const std::string inSrc = src + test::kSeparator;
    // With the current directory given, with or without a trailing separator, a relative name gets
    // that directory and one separator in front of it, while an absolute name stays as it is. With
    // an empty directory, names stay as 7-Zip wrote them.
    const Case cases[] = {
        {inSrc, {inSrc + "missing.txt", inSrc + secret, absolute}},
        {src, {inSrc + "missing.txt", inSrc + secret, absolute}},
        {"", {"missing.txt", secret, absolute}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentDirectory);
        const std::vector<ArchiveFailureInfo> failures =
            ParseSevenZipFailures(output, c.currentDirectory);
        ASSERT_EQ(failures.size(), 3u);
        for (size_t i = 0; i < failures.size(); ++i)
            EXPECT_EQ(failures[i].path, c.paths[i]);
        // The numbers 7zz gives; without one, an input/output error.
        EXPECT_EQ(failures[0].code, ENOENT);
        EXPECT_EQ(failures[1].code, EACCES);
        EXPECT_EQ(failures[2].code, err::kIoError);
    }
}

// Both a date and a time are required, with a blank between them and nothing after except a
// fraction. A rejected text leaves the time unchanged.
TEST(SevenZipTimeTest, AcceptsOnlyWholeDateAndTime) {
    struct Case {
        const char* text;
        bool valid;
    };
    // 2024 has a 29 February and 2023 does not; the hour 24 is rejected.
    const Case cases[] = {
        {"2024-03-07 14:05:09", true},   {"2024-03-07 14:05:09.1234567", true},
        {"2024-02-29 00:00:00", true},   {"2023-02-29 00:00:00", false},
        {"2024-13-01 00:00:00", false},  {"2024-03-07 24:00:00", false},
        {"2024-03-07 14:05", false},     {"2024-03-07T14:05:09", false},
        {"2024-03-07 14:05:09x", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CDateTime before = MakeTime(2000, 1, 1, 1, 1, 1);
        CDateTime time = before;
        EXPECT_EQ(ParseSevenZipTime(c.text, time), c.valid);
        if (!c.valid) {
            EXPECT_EQ(time, before);
        }
    }
}

// The fraction tells how finely the archive keeps the time: 7 digits for
// 7z and for Zip with NTFS times, none for the DOS times of plain Zip.
TEST(SevenZipTimeTest, ReadsTheFractionAndTheStepOfItsLastDigit) {
    struct Case {
        const char* text;
        std::int64_t ticks;
        std::int64_t step;
    };
    // Ticks hold the fraction to seven digits, and step is the tick value of its last digit. ".5"
    // gives 5,000,000 ticks with a step of 1,000,000, digits past the seventh are dropped, and a
    // time without a fraction has a step of a whole second.
    const Case cases[] = {
        {"2024-03-07 14:05:09", 0, kTicksPerSecond},
        {"2024-03-07 14:05:09.1234567", 1'234'567, 1},
        {"2024-03-07 14:05:09.0000000", 0, 1},
        {"2024-03-07 14:05:09.5", 5'000'000, 1'000'000},
        {"2024-03-07 14:05:09.123456789", 1'234'567, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CDateTime time;
        std::int64_t ticks = -1;
        std::int64_t step = -1;
        ASSERT_TRUE(ParseSevenZipTime(c.text, time, ticks, step));
        EXPECT_EQ(time, MakeTime(2024, 3, 7, 14, 5, 9));
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(step, c.step);
    }
    // The listing parser stores both values with each member.
    const std::string listing =
        "----------\nPath = a.txt\nSize = 1\nModified = 2024-03-07 14:05:09.1234567\n\n"
        "Path = b.txt\nSize = 1\nModified = 2024-03-07 14:05:10\n\n";
    const SevenZipListing parsed = ParseSevenZipListing(listing);
    ASSERT_EQ(parsed.files.size(), 2u);
    EXPECT_EQ(parsed.files[0].lastWriteTicks, 1'234'567);
    EXPECT_EQ(parsed.files[0].lastWriteStep, 1);
    EXPECT_EQ(parsed.files[1].lastWriteTicks, 0);
    EXPECT_EQ(parsed.files[1].lastWriteStep, kTicksPerSecond);
}

// What 7-Zip writes to show a status and erase it again.
std::string Redraw(const std::string& status) {
    const std::string back(status.size(), '\b');
    return status + back + std::string(status.size(), ' ') + back;
}

// A change of percentage gives a kPercent report and a change of name a kFileName report. The scan
// status, the repeated "  5% + r1.bin" and the final text give nothing. " 57% 1 + dir one/r2.bin"
// gives both, percentage first, while " 64%" with the same name gives only a percentage.
TEST(SevenZipProgressTest, ReportsChangesOfPercentageAndName) {
    const std::string stream =
        Redraw("  0M Scan ") + Redraw("  0%") + Redraw("  0% + r1.bin") + Redraw("  5% + r1.bin") +
        Redraw("  5% + r1.bin") + Redraw(" 57% 1 + dir one/r2.bin") +
        Redraw(" 64% 1 R dir one/r2.bin") +
        Redraw("100%  : 0% : 0 MiB / 3 MiB : temporary archive moving ...") + "Everything is Ok";
    struct Expected {
        int kind;
        int percent;
        std::string name;
    };
    const std::vector<Expected> expected = {
        {ArchiveProgressInfo::kPercent, 0, ""},
        {ArchiveProgressInfo::kFileName, 0, "r1.bin"},
        {ArchiveProgressInfo::kPercent, 5, ""},
        {ArchiveProgressInfo::kPercent, 57, ""},
        {ArchiveProgressInfo::kFileName, 57, "dir one/r2.bin"},
        {ArchiveProgressInfo::kPercent, 64, ""},
        {ArchiveProgressInfo::kPercent, 100, ""},
    };
    // Pipes deliver the stream in pieces of any size.
    for (const size_t piece : {stream.size(), size_t{1}, size_t{7}}) {
        SCOPED_TRACE(piece);
        CSevenZipProgressParser parser;
        std::vector<ArchiveProgressInfo> reports;
        for (size_t at = 0; at < stream.size(); at += piece)
            parser.Feed(std::string_view(stream).substr(at, piece), reports);
        ASSERT_EQ(reports.size(), expected.size());
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].kind, expected[i].kind) << i;
            if (expected[i].kind == ArchiveProgressInfo::kPercent) {
                EXPECT_EQ(reports[i].percent, expected[i].percent) << i;
            } else {
                EXPECT_EQ(reports[i].fileName, expected[i].name) << i;
            }
        }
    }
}

// Codes in the same range that have no text of their own read "Unknown error".
// ArchiveResultFromExitCode keeps 0 as 0 and maps 255 to the aborted code, and IsArchiveResult
// rejects 0 and plain errno values.
TEST(ArchiveResultTest, TextsOfResultCodes) {
    struct Case {
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, "No Error"},
        {0x20000001, "Warnings issued"},
        {0x20000002, "Fatal error"},
        {0x20000007, "Commandline error"},
        {0x20000008, "Out of memory"},
        {0x20000009, "Can't create list file for archive operation"},
        {0x200000FF, "Aborted by user"},
        {0x20000003, "Unknown error"},
        {0x200000FE, "Unknown error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveResultText(c.code), c.text) << std::hex << c.code;
    EXPECT_FALSE(ArchiveResultText(kArchiveNameNotListable).empty());
    EXPECT_NE(ArchiveResultText(kArchiveNameNotListable), "Unknown error");

    EXPECT_EQ(ArchiveResultFromExitCode(0), 0);
    EXPECT_EQ(ArchiveResultFromExitCode(255), 0x200000FF);
    EXPECT_FALSE(IsArchiveResult(0));
    EXPECT_FALSE(IsArchiveResult(ENOENT));
    EXPECT_TRUE(IsArchiveResult(kArchiveNameNotListable));
}

// Only a quote, a carriage return, a line feed or bytes that are not valid UTF-8 exclude a name;
// blanks, tabs, backslashes, wildcards and non-ASCII letters are allowed.
TEST(ListFileTest, NamesAListFileCanCarry) {
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"plain.txt", true},         {"sub/dir with blanks/x.txt", true},
        {"Grüße €.txt", true},       {"star*?.txt", true},
        {"a\\b.txt", true},          {"tab\there.txt", true},
        {"quo\"te.txt", false},      {"line\nbreak.txt", false},
        {"carriage\rreturn", false}, {"bad\xFF.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsListFileSafe(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace vm
