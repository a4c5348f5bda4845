/*
 * Tests CUTF8File, which reads UTF-8, UTF-16 of either byte order or the locale's character set
 * and returns UTF-8, and which writes UTF-8. Encode builds a file's bytes from UTF-8 text: it puts
 * the encoding's mark first and, for UTF-16, splits each code unit into two bytes in the chosen
 * order. AsRead gives the expected result, converting only locale text. Each test writes its files
 * into its own TempDir. A freshly opened file reports kUndetected until DetectEncoding or a read
 * sets the encoding, and Close resets it.
 */
#include "base/utf8_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/error_codes.h"
#include "platform/path_style.h"
#include "platform/text_convert.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// UTF-8 text in a file's encoding, with the encoding's mark and line ends.
std::string Encode(std::string_view utf8, int encoding) {
    std::string bytes(CUTF8File::Mark(encoding));
    if (encoding != CUTF8File::kUtf16BigEndian && encoding != CUTF8File::kUtf16LittleEndian)
        return bytes.append(utf8);
    // Each unit splits into a high and a low byte, and big-endian writes the high byte first: unit
    // 0x1234 becomes 12 34 big-endian and 34 12 little-endian.
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += encoding == CUTF8File::kUtf16BigEndian ? high : low;
        bytes += encoding == CUTF8File::kUtf16BigEndian ? low : high;
    }
    return bytes;
}

// What reading gives for UTF-8 text: files without a mark are read in the
// locale's character set.
std::string AsRead(std::string_view utf8, int encoding) {
    return encoding == CUTF8File::kLocale ? LocaleToUtf8(utf8) : std::string(utf8);
}

class Utf8FileTest : public ::testing::Test {
protected:
    // Reads until ReadString returns false, so an unterminated last line is included.
    std::vector<std::string> ReadAllLines(CUTF8File& file) {
        std::vector<std::string> lines;
        std::string line;
        while (file.ReadString(line))
            lines.push_back(line);
        return lines;
    }

    TempDir temp_{"vm_utf8_"};
};

TEST_F(Utf8FileTest, DetectEncodingComparesMarksOverTheirOwnLength) {
    // A mark counts only when all of its bytes stand at the very start. A partial UTF-8 mark, or a
    // mark after other bytes, leaves kLocale.
    const struct {
        std::string bytes;
        int encoding;
    } cases[] = {
        {"", CUTF8File::kLocale},
        {"a", CUTF8File::kLocale},
        {"\xEF\xBB", CUTF8File::kLocale},
        {"\xEF\xBB\xBF", CUTF8File::kUtf8},
        {"\xEF\xBB\xBFtext", CUTF8File::kUtf8},
        {"\xFE\xFF", CUTF8File::kUtf16BigEndian},
        {"\xFF\xFE", CUTF8File::kUtf16LittleEndian},
        {"\xFF\xFEx", CUTF8File::kUtf16LittleEndian},
        {"ab\xEF\xBB\xBF", CUTF8File::kLocale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        CUTF8File file;
        ASSERT_TRUE(file.OpenRead(temp_.Write("detect", c.bytes)));
        EXPECT_EQ(file.GetEncoding(), CUTF8File::kUndetected);
        // The position moves away from 0 before detection to show that DetectEncoding reads the
        // start of the file and then puts the position back.
        const std::int64_t position = c.bytes.empty() ? 0 : 1;
        ASSERT_TRUE(file.Seek(position));
        file.DetectEncoding();
        EXPECT_EQ(file.GetEncoding(), c.encoding);
        EXPECT_EQ(file.GetPosition(), position);
    }
}

class Utf8FileEncodingTest : public Utf8FileTest, public ::testing::WithParamInterface<int> {};

// Two CR LF pairs in a row yield an empty line between them.
TEST_P(Utf8FileEncodingTest, ReadStringSplitsAtCrLfOnly) {
    const int encoding = GetParam();
    // A lone line feed is part of the line; the last line has no terminator.
    const std::string text = "first line\r\nlone\nfeed \xC3\xA4\xE6\xBC\xA2\r\n\r\nlast";
    CUTF8File file;
    ASSERT_TRUE(file.OpenRead(temp_.Write("lines", Encode(text, encoding))));
    EXPECT_EQ(ReadAllLines(file),
              (std::vector<std::string>{
                  "first line", AsRead("lone\nfeed \xC3\xA4\xE6\xBC\xA2", encoding), "", "last"}));
    EXPECT_EQ(file.GetEncoding(), encoding);

    // At the end of the file ReadString returns false and leaves its argument as it was.
    std::string line = "unchanged";
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_EQ(line, "unchanged");
}

// Line ends stay in the decoded string.
TEST_P(Utf8FileEncodingTest, ReadToEndDecodesEverythingAfterTheMark) {
    const std::string text = "[A]\r\nk=\xF0\x9F\x99\x82\r\n";
    CUTF8File file;
    ASSERT_TRUE(file.OpenRead(temp_.Write("all", Encode(text, GetParam()))));
    std::string decoded;
    ASSERT_TRUE(file.ReadToEnd(decoded));
    EXPECT_EQ(decoded, AsRead(text, GetParam()));
}

// Each parameterised test runs once for each of the four readable encodings.
INSTANTIATE_TEST_SUITE_P(AllEncodings, Utf8FileEncodingTest,
                         ::testing::Values(CUTF8File::kUtf8, CUTF8File::kUtf16BigEndian,
                                           CUTF8File::kUtf16LittleEndian, CUTF8File::kLocale));

TEST_F(Utf8FileTest, ReadStringFindsTerminatorAcrossBlockBoundary) {
    // Reading starts after the mark, so the first block holds the first 256
    // bytes (UTF-8) or 128 code units (UTF-16) of the first line.
    const struct {
        int encoding;
        // The lengths move the CR LF across the block edge. With 256-byte UTF-8 blocks, 254 puts
        // both bytes in the first block, 255 puts CR last in the first block and LF first in the
        // second, and 256 starts the second block with CR.
        size_t length;  // characters of the first line
    } cases[] = {
        {CUTF8File::kUtf8, 254},
        {CUTF8File::kUtf8, 255},
        {CUTF8File::kUtf8, 256},
        {CUTF8File::kUtf8, 511},
        {CUTF8File::kUtf16LittleEndian, 126},
        {CUTF8File::kUtf16LittleEndian, 127},
        {CUTF8File::kUtf16BigEndian, 127},
        {CUTF8File::kUtf16BigEndian, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << " length " << c.length);
        const std::string first(c.length, 'x');
        CUTF8File file;
        ASSERT_TRUE(
            file.OpenRead(temp_.Write("boundary", Encode(first + "\r\nsecond", c.encoding))));
        EXPECT_EQ(ReadAllLines(file), (std::vector<std::string>{first, "second"}));
    }
}

TEST_F(Utf8FileTest, ReadStringLeavesThePositionAfterTheTerminator) {
    CUTF8File file;
    ASSERT_TRUE(file.OpenRead(temp_.Write("pos",
                                          "\xEF\xBB\xBF"
                                          "ab\r\ncd")));
    std::string line;
    ASSERT_TRUE(file.ReadString(line));
    // The position counts bytes from the file start: 3 for the mark, then "ab" and CR LF, 4 more.
    EXPECT_EQ(file.GetPosition(), 3 + 4);
    // A position inside the mark moves behind it.
    ASSERT_TRUE(file.Seek(1));
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "ab");
}

TEST_F(Utf8FileTest, Utf16LineEndsOnlyAtWholeCodeUnits) {
    // U+0D00 U+0A00 in little-endian order holds the bytes 0D 00 0A at an odd
    // offset; that is no line end.
    const std::string text = "a\xE0\xB4\x80\xE0\xA8\x80z\r\nnext";
    CUTF8File file;
    ASSERT_TRUE(file.OpenRead(temp_.Write("units", Encode(text, CUTF8File::kUtf16LittleEndian))));
    EXPECT_EQ(ReadAllLines(file), (std::vector<std::string>{"a\xE0\xB4\x80\xE0\xA8\x80z", "next"}));
}

TEST_F(Utf8FileTest, EncodingIsForgottenOnClose) {
    const std::string utf16 = temp_.Write("le", Encode("wide\r\n", CUTF8File::kUtf16LittleEndian));
    const std::string utf8 = temp_.Write("u8", Encode("narrow\r\n", CUTF8File::kUtf8));
    CUTF8File file;
    std::string line;
    ASSERT_TRUE(file.OpenRead(utf16));
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(file.GetEncoding(), CUTF8File::kUtf16LittleEndian);
    EXPECT_TRUE(file.Close());
    // Resetting on Close makes the next OpenRead detect again; a kept UTF-16 setting would misread
    // the UTF-8 file.
    EXPECT_EQ(file.GetEncoding(), CUTF8File::kUndetected);

    ASSERT_TRUE(file.OpenRead(utf8));
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "narrow");
    EXPECT_EQ(file.GetEncoding(), CUTF8File::kUtf8);
}

TEST_F(Utf8FileTest, InvalidBytesDecodeAsReplacementCharacters) {
    // Decode works on bytes without a file, and an invalid UTF-8 byte becomes one replacement
    // character rather than being dropped.
    EXPECT_EQ(CUTF8File::Decode("a\xFF"
                                "b",
                                CUTF8File::kUtf8),
              "a\xEF\xBF\xBD"
              "b");
    // An odd last byte of UTF-16 is no code unit.
    EXPECT_EQ(CUTF8File::Decode(std::string("a\0b", 3), CUTF8File::kUtf16LittleEndian), "a");
    // Big-endian "\0a" is one unit; the lone trailing byte is dropped.
    EXPECT_EQ(CUTF8File::Decode(std::string("\0a\0", 3), CUTF8File::kUtf16BigEndian), "a");
}

TEST_F(Utf8FileTest, WriteStringStartsANewFileWithTheMark) {
    const std::string path = temp_.PathOf("out.txt");
    CUTF8File file;
    ASSERT_TRUE(file.OpenWrite(path));
    // The mark is written once, before the first WriteString's text. WriteLine appends CR LF,
    // while WriteString adds no line end.
    EXPECT_TRUE(file.WriteString("a\xC3\xA4"));
    EXPECT_TRUE(file.WriteLine("b"));
    EXPECT_TRUE(file.WriteString("c"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(TempDir::Read(path),
              "\xEF\xBB\xBF"
              "a\xC3\xA4"
              "b\r\nc");

    // Opening for writing truncates; raw writes never get a mark.
    ASSERT_TRUE(file.OpenWrite(path));
    EXPECT_TRUE(file.WriteRawLine("\"name\""));
    // Because the raw write came first, the later WriteString adds no mark either.
    EXPECT_TRUE(file.WriteString("x"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(TempDir::Read(path), "\"name\"\r\nx");
}

TEST_F(Utf8FileTest, OpenFailuresReportTheSystemError) {
    CUTF8File file;
    EXPECT_FALSE(file.OpenRead(temp_.PathOf("missing")));
    // A failed open stores the system error for LastError and leaves the file closed.
    EXPECT_EQ(file.LastError(), err::kFileNotFound);
    EXPECT_FALSE(file.OpenWrite(temp_.PathOf("no/dir.txt")));
    // Windows tells a missing directory from a missing file.
    EXPECT_EQ(file.LastError(),
              PathStyle::Native().driveLetters ? err::kPathNotFound : err::kFileNotFound);
    EXPECT_FALSE(file.IsOpen());
    std::string line = "kept";
    // On a closed file, reads fail without touching their argument, and writes fail.
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_EQ(line, "kept");
    EXPECT_FALSE(file.WriteString("x"));
}

}  // namespace
}  // namespace vm
