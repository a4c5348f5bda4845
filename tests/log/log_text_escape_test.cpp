/*
 * Checks EscapeForLog, which keeps valid UTF-8 and writes every other byte as \xHH in uppercase
 * hex. Also checks CodeWithText, which writes a result code followed by its text in parentheses
 * when there is one.
 */
#include "log/log_text_escape.h"

#include <gtest/gtest.h>

#include "log/result_code_text.h"
#include "platform/text_convert.h"

namespace vm {
namespace {

// With controls set, CR, LF, TAB and DEL are escaped too, so a file name cannot begin a new
// Key=value line. With it cleared they are kept. The output must be valid UTF-8, and escaping it
// again must change nothing.
TEST(LogTextEscapeTest, UndecodableBytesAndControlsAreShownEscaped) {
    const struct {
        std::string_view text;
        bool controls;
        std::string_view expected;
    } cases[] = {
        {"/home/u/plain.txt", true, "/home/u/plain.txt"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true,
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         true, "a\\xFFb"},
        {"\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},  // a genuine U+FFFD stays
        {"end\xC3", true, "end\\xC3"},           // sequence cut off
        {"\xE2\x82", true, "\\xE2\\x82"},
        {"\xC0\xAF", true, "\\xC0\\xAF"},           // overlong
        {"\xED\xA0\x80", true, "\\xED\\xA0\\x80"},  // surrogate
        {"Latin-1 \xE9t\xE9", true, "Latin-1 \\xE9t\\xE9"},
        {"line\r\nBackupResult=0", true, "line\\x0D\\x0ABackupResult=0"},
        {"tab\there\x7F", true, "tab\\x09here\\x7F"},
        {"keep\r\nlines\xFF", false, "keep\r\nlines\\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string escaped = EscapeForLog(c.text, c.controls);
        EXPECT_EQ(escaped, c.expected);
        EXPECT_TRUE(IsValidUtf8(escaped));
        EXPECT_EQ(EscapeForLog(escaped, c.controls), escaped);
    }
}

TEST(ResultCodeTextTest, CodesShowTheArchiveOrSystemText) {
#ifdef _WIN32
    GTEST_SKIP() << "errno values and the C library's texts are POSIX; Windows has its own";
#endif
    // Archive members with codes from the flag + 1 to the flag + 255 take the archive engine's
    // texts, and gaps such as + 3 read "Unknown error". Every other code, ENOSPC on a member
    // included, uses the system text.
    const struct {
        std::int32_t code;
        bool archiveMember;
        std::string expected;
    } cases[] = {
        {0, false, "0 (Success)"},
        {EACCES, false, std::to_string(EACCES) + " (Permission denied)"},
        {ENOSPC, true, std::to_string(ENOSPC) + " (No space left on device)"},
        {ECANCELED, false, std::to_string(ECANCELED) + " (Operation canceled)"},
        {kArchiveEngineFlag + 1, true, "536870913 (Warnings issued)"},
        {kArchiveEngineFlag + 2, true, "536870914 (Fatal error)"},
        {kArchiveEngineFlag + 7, true, "536870919 (Commandline error)"},
        {kArchiveEngineFlag + 8, true, "536870920 (Out of memory)"},
        {kArchiveEngineFlag + 9, true, "536870921 (Can't create list file for archive operation)"},
        {kArchiveEngineFlag + 255, true, "536871167 (Aborted by user)"},
        {kArchiveEngineFlag + 3, true, "536870915 (Unknown error)"},
        // Outside the archive range, or not an archive member: the system
        // has no text, so there is no parenthesis.
        {kArchiveEngineFlag, true, "536870912"},
        {kArchiveEngineFlag + 256, true, "536871168"},
        {kArchiveEngineFlag + 1, false, "536870913"},
        {987654, false, "987654"},
        {-5, false, "-5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CodeWithText(c.code, c.archiveMember), c.expected);
    }
}

}  // namespace
}  // namespace vm
