/*
 * Tests CIniFile, a document of sections and keys that can be loaded from a file or parsed from
 * text, read and written through typed getters and setters, and saved back. Tests that touch files
 * use the IniFileTest fixture, whose Saved helper writes the document and strips the leading mark.
 * Pure parsing and value tests build documents straight from text through Parsed. The cases cover
 * encoding detection, splitting and trimming of lines, escaping, and number, bool, color and date
 * conversion. They also cover how changes merge into the lines that were read, how saving behaves
 * through links, read-only directories and a full disk, and the section and key order of a
 * document built from scratch, predicted by a small model of its hash buckets.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/text_convert.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Every saved file starts with these three bytes, and a loaded file that starts with them gives
// back the UTF-8 values unchanged.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

// Fixture for tests that read or write files; temp_ supplies the paths and writes and reads the
// files these tests use.
class IniFileTest : public ::testing::Test {
protected:
    // The file a document saves to, without its mark.
    std::string Saved(CIniFile& ini) const {
        const std::string path = temp_.PathOf("saved.ini");
        EXPECT_TRUE(ini.Save(path));
        const std::string bytes = TempDir::Read(path);
        EXPECT_TRUE(bytes.starts_with(kMark));
        // The std::min keeps substr in range when the file came out shorter than the mark; the
        // check above has then already failed.
        return bytes.substr(std::min(bytes.size(), kMark.size()));
    }

    TempDir temp_{"vm_ini_"};
};

// Builds a UTF-16 file image: a two-byte mark chosen by byte order, then each unit of the
// converted text as two bytes, so a unit 0x1234 becomes bytes 12 34 big-endian and 34 12
// little-endian.
std::string Utf16(std::string_view utf8, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : Utf8ToUtf16(utf8)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Builds a document from text alone, with no file and no path.
CIniFile Parsed(std::string_view text) {
    CIniFile ini;
    ini.Parse(text);
    return ini;
}

TEST_F(IniFileTest, EveryMarkedEncodingLoadsAndIsWrittenBackAsUtf8) {
    // The text has CRLF line ends, a comment line and escaped backslashes, so Dir reads back with
    // each doubled backslash made single, while saving must reproduce the text byte for byte after
    // the mark.
    const std::string text =
        "; Einstellungen\r\n[G\xC3\xA9n\xC3\xA9ral]\r\nName=Wert \xC3\xA4\xE6\xBC\xA2 "
        "\xF0\x9F\x99\x82\r\n"
        "Dir=C:\\\\Data\\\\\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf-8", std::string(kMark) + text},
        {"utf-16 big-endian", Utf16(text, true)},
        {"utf-16 little-endian", Utf16(text, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIniFile ini;
        ASSERT_TRUE(ini.Load(temp_.Write("in.ini", c.bytes)));
        EXPECT_EQ(ini.GetString("G\xC3\xA9n\xC3\xA9ral", "Name"),
                  "Wert \xC3\xA4\xE6\xBC\xA2 \xF0\x9F\x99\x82");
        EXPECT_EQ(ini.GetString("G\xC3\xA9n\xC3\xA9ral", "Dir"), "C:\\Data\\");
        // A document loaded from UTF-16 of either byte order is written back as the UTF-8 text.
        EXPECT_EQ(Saved(ini), text);
    }
}

// Switches LC_CTYPE for one test and back.
class ScopedCtype {
public:
    // old_ copies the current name at once, because the string setlocale returns may be
    // overwritten by the next setlocale call; ok_ stays false when the requested locale cannot be
    // set.
    explicit ScopedCtype(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedCtype() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

TEST_F(IniFileTest, FileWithoutMarkIsReadInTheLocaleCharacterSet) {
    // "é" in UTF-8; read as Latin-1 it is two characters.
    const std::string path = temp_.Write("plain.ini", "[S]\r\nk=\xC3\xA9\r\n");
    bool checked = false;
    // Tries locale names until one is accepted and its character set reports exactly ISO-8859-1;
    // names that fail or map to another set are skipped.
    for (const char* latin1 : {"de_DE.ISO-8859-1", "en_US.ISO-8859-1", "en_US"}) {
        ScopedCtype ctype(latin1);
        if (!ctype.ok() || std::strcmp(nl_langinfo(CODESET), "ISO-8859-1") != 0)
            continue;
        CIniFile ini;
        ASSERT_TRUE(ini.Load(path));
        // Each of the two bytes is read as one character of its own, so each becomes a two-byte
        // UTF-8 sequence: four bytes in all.
        EXPECT_EQ(ini.GetString("S", "k"), "\xC3\x83\xC2\xA9");
        checked = true;
        break;
    }
    if (!checked) {
        // The C locale's character set is plain ASCII: no UTF-8 either.
        ScopedCtype ctype("C");
        CIniFile ini;
        ASSERT_TRUE(ini.Load(path));
        // The expected value comes from LocaleToUtf8 on the same bytes, so this check holds
        // whatever conversion the C locale applies.
        EXPECT_EQ(ini.GetString("S", "k"), LocaleToUtf8("\xC3\xA9"));
        // Only when the C locale's set is not UTF-8 must the result differ from reading the bytes
        // as UTF-8.
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
            EXPECT_NE(ini.GetString("S", "k"), "\xC3\xA9");
        }
    }
}

TEST_F(IniFileTest, LoadFailureLeavesAnEmptyDocument) {
    CIniFile ini;
    ini.Parse("[A]\nk=1");
    const std::string missing = temp_.PathOf("missing.ini");
    // A failed Load drops the content parsed before and returns false, yet still records the path
    // it was given.
    EXPECT_FALSE(ini.Load(missing));
    EXPECT_FALSE(ini.HasSection("A"));
    EXPECT_TRUE(ini.Lines().empty());
    EXPECT_EQ(ini.Path(), missing);

    // An empty file loads successfully as one empty line with no section, not even the unnamed
    // one.
    ASSERT_TRUE(ini.Load(temp_.Write("empty.ini", "")));
    EXPECT_FALSE(ini.HasSection(""));
    EXPECT_EQ(ini.Lines(), std::vector<std::string>{""});
}

TEST(IniFileParseTest, NamesAreExactAndLaterLinesWin) {
    const struct {
        const char* text;
        const char* section;
        const char* key;
        bool present;
        const char* value;
    } cases[] = {
        {"[ A ]\nk=1", " A ", "k", true, "1"},
        {"[ A ]\nk=1", "A", "k", false, ""},
        {"[A]\nType=1\nType = 2", "A", "Type", true, "1"},
        {"[A]\nType=1\nType = 2", "A", "Type ", true, " 2"},
        {"[A]\nk=1\nk=2", "A", "k", true, "2"},
        {"[A]\nx=1\n[A]\ny=2", "A", "x", false, ""},
        {"[A]\nx=1\n[A]\ny=2", "A", "y", true, "2"},
        {"k=1\n[A]", "A", "k", false, ""},
        {"[A]\n[abc=1", "A", "[abc", true, "1"},
        {"[A]\n=v", "A", "", true, "v"},
        {"[A]\n  k = v \t\r\n", "A", "k ", true, " v"},
        {"[A]\nk=a=b", "A", "k", true, "a=b"},
        {"[A]\nk=", "A", "k", true, ""},
        {"[A]\nnoequals", "A", "noequals", false, ""},
        {"[A]\n;k=1", "A", "k", false, ""},
        {"[]\nk=1", "", "k", true, "1"},
        {"[A]\r\n\tk=1\r\n", "A", "k", true, "1"},
    };
    // Section names keep their blanks, a key is the text before the first '=' with its blanks and
    // the value the rest, and a later value replaces an earlier one. A repeated header starts its
    // section afresh. Keys before any header, lines without '=' and lines starting with ';' are
    // not keys. A line starting with '[' that is not a header is read as a key, and each line is
    // trimmed before it is split.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CIniFile ini = Parsed(c.text);
        EXPECT_EQ(ini.HasKey(c.section, c.key), c.present) << c.key;
        EXPECT_EQ(ini.GetString(c.section, c.key), c.value);
    }
}

TEST(IniFileParseTest, SplitsAtLineFeedsAndTrimsEveryLine) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {" x \r\n\ty\v\f", {"x", "y"}},
        {"a\rb", {"a\rb"}},
    };
    // Only line feeds split. A lone carriage return stays inside its line, and a final line feed
    // adds no empty line after it. Blanks, tabs, vertical tabs and form feeds are trimmed from
    // both ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(Parsed(c.text).Lines(), c.lines);
    }
    // Parse adds to the document.
    CIniFile ini = Parsed("[A]\na=1");
    ini.Parse("[B]\nb=2");
    EXPECT_EQ(ini.GetString("A", "a"), "1");
    EXPECT_EQ(ini.GetString("B", "b"), "2");
    // Two lines come from each parse, so Parse appends lines as well as keys.
    EXPECT_EQ(ini.Lines().size(), 4u);
}

TEST_F(IniFileTest, EscapedValuesSurviveSetGetAndTheFile) {
    const std::string values[] = {
        "", "C:\\Data\\", "line1\nline2", "\r\n\t\\", "\\n", "end\\", "tab\there", " padded ",
    };
    CIniFile ini;
    for (size_t i = 0; i < std::size(values); ++i)
        ini.SetString("S", "k" + std::to_string(i), values[i]);
    // SetString stores the escaped form: each backslash doubled, and carriage return, line feed
    // and tab written as backslash sequences, as the raw values of k1 and k3 show.
    EXPECT_EQ(*ini.Sections().Find("S")->Find("k1"), "C:\\\\Data\\\\");
    EXPECT_EQ(*ini.Sections().Find("S")->Find("k3"), "\\r\\n\\t\\\\");

    ASSERT_TRUE(ini.Save(temp_.PathOf("escaped.ini")));
    CIniFile loaded;
    ASSERT_TRUE(loaded.Load(temp_.PathOf("escaped.ini")));
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(testing::PrintToString(values[i]));
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(ini.GetString("S", key), values[i]);
        // Trailing blanks survive the trimming of the line: the value ends
        // in a lone backslash, which reading drops.
        EXPECT_EQ(loaded.GetString("S", key), values[i]);
    }
}

TEST(IniFileParseTest, HandWrittenBackslashesAreConsumed) {
    const struct {
        const char* raw;
        const char* value;
    } cases[] = {
        {"C:\\Temp\\", "C:emp"}, {"a\\qb", "ab"},    {"end\\", "end"},
        {"\\\\\\n", "\\\n"},     {"\\r\\t", "\r\t"}, {"plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Parsed(std::string("[S]\nk=") + c.raw).GetString("S", "k"), c.value);
        // The default goes through the same unescaping.
        EXPECT_EQ(CIniFile().GetString("S", "k", c.raw), c.value);
    }
}

TEST(IniFileValueTest, IntegersReadLikeTheCLibrary) {
    const struct {
        const char* raw;  // nullptr: no such key
        std::int32_t value;
    } cases[] = {
        {nullptr, -5},
        {"", -5},
        {"42", 42},
        {" \t42", 42},
        {"-7x", -7},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"2147483647", 2147483647},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
    };
    // Leading blanks and a sign are accepted, and reading stops at the first non-digit. Text with
    // no digits, a blank after the sign or a hex prefix all give 0, and out-of-range values are
    // clamped to the 32-bit limits. Only a missing key or an empty value returns the default, -5
    // here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw ? c.raw : "(missing)");
        const CIniFile ini = Parsed(c.raw ? std::string("[S]\nk=") + c.raw : "[S]");
        EXPECT_EQ(ini.GetInt("S", "k", -5), c.value);
    }
    // GetInt64 reads past the 32-bit range by the same rules; called without a default it returns
    // 0 for a missing key.
    EXPECT_EQ(Parsed("[S]\nk= -9000000000z").GetInt64("S", "k"), -9000000000);
    EXPECT_EQ(Parsed("[S]").GetInt64("S", "k"), 0);

    CIniFile ini;
    // The minimum values check that writing the sign and reading the number back neither overflows
    // nor changes it.
    ini.SetInt("S", "i", std::numeric_limits<std::int32_t>::min());
    ini.SetInt64("S", "l", std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ini.GetString("S", "i"), "-2147483648");
    EXPECT_EQ(ini.GetInt("S", "i", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(ini.GetInt64("S", "l"), std::numeric_limits<std::int64_t>::min());
}

TEST(IniFileValueTest, OnlyZeroIsFalse) {
    const struct {
        const char* raw;
        bool def;
        bool value;
    } cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"", true, true},    {"0", true, false},
        {"1", false, true},    {"false", false, true},  {"no", false, true}, {"00", false, true},
    };
    // A missing key or an empty value gives the default; "0" alone is false, and any other text,
    // even "00", "false" or "no", is true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw ? c.raw : "(missing)");
        const CIniFile ini = Parsed(c.raw ? std::string("[S]\nk=") + c.raw : "[S]");
        EXPECT_EQ(ini.GetBool("S", "k", c.def), c.value);
    }
    CIniFile ini;
    ini.SetBool("S", "t", true);
    ini.SetBool("S", "f", false);
    EXPECT_EQ(ini.GetString("S", "t"), "1");
    EXPECT_EQ(ini.GetString("S", "f"), "0");
}

TEST(IniFileValueTest, ColorsNeedThreeNumbers) {
    const struct {
        const char* raw;
        Color color;
    } cases[] = {
        {nullptr, 0x606060},    {"10,20", 0x606060},     {"", 0x606060},
        {"1,,2,,3", 0x030201},  {"255,128,0", 0x0080FF}, {"256,257,-1", 0xFF0100},
        {" 1, 2, 3", 0x030201}, {"1,2,3,4", 0x030201},   {",,,", 0x606060},
    };
    // A color needs three numbers split at commas, with empty fields skipped and extra fields
    // ignored, and fewer than three give 0x606060. Each number keeps its low byte, and the first
    // goes to the lowest byte: 255,128,0 gives 0x0080FF, and 256,257,-1 gives 0,1,255, that is
    // 0xFF0100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw ? c.raw : "(missing)");
        const CIniFile ini = Parsed(c.raw ? std::string("[S]\nk=") + c.raw : "[S]");
        EXPECT_EQ(ini.GetColor("S", "k"), c.color);
    }
    CIniFile ini;
    ini.SetColor("S", "k", 0x0080FF);
    EXPECT_EQ(ini.GetString("S", "k"), "255,128,0");
    EXPECT_EQ(ini.GetColor("S", "k"), 0x0080FFu);
}

TEST(IniFileValueTest, DateTimesAndSpans) {
    CDateTime time;
    ASSERT_TRUE(time.SetDate(2024, 3, 7));
    ASSERT_TRUE(time.SetTime(14, 5, 9));
    CIniFile ini;
    ini.SetDateTime("S", "t", time);
    // A date-time is written as six space-separated fields, with month, day and time zero-padded
    // to two digits.
    EXPECT_EQ(ini.GetString("S", "t"), "2024 03 07 14 05 09");
    EXPECT_EQ(ini.GetDateTime("S", "t", CDateTime()), time);

    CDateTime early;
    ASSERT_TRUE(early.SetDate(99, 12, 31));
    ini.SetDateTime("S", "early", early);
    // A year of 99 is written as the text Invalid DateTime rather than as numbers.
    EXPECT_EQ(ini.GetString("S", "early"), "Invalid DateTime");
    EXPECT_EQ(ini.GetDateTime("S", "missing", time), time);

    ini.SetTimeSpan("S", "span", CDateTimeSpan(-90061));
    // A span is written as its signed number and read back to the same span; a missing key gives
    // the default.
    EXPECT_EQ(ini.GetString("S", "span"), "-90061");
    EXPECT_EQ(ini.GetTimeSpan("S", "span", CDateTimeSpan()), CDateTimeSpan(-90061));
    EXPECT_EQ(ini.GetTimeSpan("S", "missing", CDateTimeSpan(5)), CDateTimeSpan(5));
}

TEST(IniFileValueTest, ScrambledStrings) {
    CIniFile ini;
    ini.SetScrambledString("S", "pw", "p\xC3\xA4ss", ScrambleTableSet::kMail);
    // The stored value is the scrambled text, 62 digits for this short password, and reading
    // unscrambles it with the same table set.
    EXPECT_EQ(ini.GetString("S", "pw").size(), 62u);
    EXPECT_EQ(ini.GetScrambledString("S", "pw", "", ScrambleTableSet::kMail), "p\xC3\xA4ss");
    EXPECT_EQ(ini.GetScrambledString("S", "none", "", ScrambleTableSet::kMail), "");
}

TEST(IniFileValueTest, SectionsAndKeys) {
    CIniFile ini = Parsed("[A]\nempty=\n[B]\nb=1");
    // A key with an empty value still counts as present.
    EXPECT_TRUE(ini.HasKey("A", "empty"));
    EXPECT_FALSE(ini.HasKey("A", "b"));
    EXPECT_FALSE(ini.HasKey("C", "b"));
    ini.DeleteSection("A");
    EXPECT_FALSE(ini.HasSection("A"));
    EXPECT_TRUE(ini.HasSection("B"));
    ini.Clear();
    EXPECT_FALSE(ini.HasSection("B"));
}

TEST_F(IniFileTest, SaveMergesIntoTheLinesItRead) {
    const struct {
        const char* name;
        const char* file;
        std::function<void(CIniFile&)> change;
        const char* saved;
    } cases[] = {
        {"values change in place, comments and layout stay",
         "; settings\r\n[General]\r\nLanguage=en\r\n; "
         "window\r\nWidth=800\r\n\r\n[Colors]\r\nBack=1,2,3\r\n",
         [](CIniFile& ini) { ini.SetInt("General", "Width", 1024); },
         "; settings\r\n[General]\r\nLanguage=en\r\n; "
         "window\r\nWidth=1024\r\n\r\n[Colors]\r\nBack=1,2,3\r\n"},
        {"a deleted section keeps only its comments",
         "[A]\r\na=1\r\n\r\n[Mail]\r\nServer=x\r\n\r\n; keep me\r\nPort=25\r\n\r\n[C]\r\nc=1\r\n",
         [](CIniFile& ini) { ini.DeleteSection("Mail"); },
         "[A]\r\na=1\r\n\r\n; keep me\r\n[C]\r\nc=1\r\n"},
        {"a new key goes right after its section's header",
         "[A]\r\nold=1\r\n; note\r\n\r\n[B]\r\nb=2\r\n",
         [](CIniFile& ini) { ini.SetString("A", "new", "x"); },
         "[A]\r\nnew=x\r\nold=1\r\n; note\r\n\r\n[B]\r\nb=2\r\n"},
        {"a new key of the last section too", "[A]\r\nold=1",
         [](CIniFile& ini) { ini.SetString("A", "new", "x"); }, "[A]\r\nnew=x\r\nold=1\r\n"},
        {"a new section goes to the end after an empty line", "; top\r\n[A]\r\na=1\r\n",
         [](CIniFile& ini) { ini.SetString("New", "k", "v"); },
         "; top\r\n[A]\r\na=1\r\n\r\n[New]\r\nk=v\r\n"},
        {"trailing blank lines go, blank lines between sections stay",
         "\r\n[A]\r\na=1\r\n\r\n\r\n[B]\r\nb=2\r\n\r\n \r\n\t\r\n", [](CIniFile&) {},
         "\r\n[A]\r\na=1\r\n\r\n\r\n[B]\r\nb=2\r\n"},
        {"lines outside sections go, other lines of a section stay",
         "junk\r\nk=v\r\n\r\n[A]\r\nplain text\r\na=1\r\n", [](CIniFile&) {},
         "[A]\r\nplain text\r\na=1\r\n"},
        {"a key on two lines keeps both with the current value", "[A]\r\nk=1\r\nk=2\r\n",
         [](CIniFile& ini) { ini.SetString("A", "k", "3"); }, "[A]\r\nk=3\r\nk=3\r\n"},
        {"a repeated section gets the later keys in both places", "[A]\r\nx=1\r\n[A]\r\ny=2\r\n",
         [](CIniFile&) {}, "[A]\r\ny=2\r\n[A]\r\ny=2\r\n"},
        {"a header with blanks names another section", "[ A ]\r\nk=1\r\n",
         [](CIniFile& ini) { ini.SetString("A", "k", "2"); }, "[ A ]\r\nk=1\r\n\r\n[A]\r\nk=2\r\n"},
        {"a cleared document keeps its comments", "; c\r\n[A]\r\na=1\r\n\r\n; d\r\n",
         [](CIniFile& ini) { ini.Clear(); }, "; c\r\n; d\r\n"},
        {"lines are trimmed", "  [A]  \r\n\ta=1 \r\n", [](CIniFile&) {}, "[A]\r\na=1\r\n"},
    };
    // Each case loads a file, applies one change and saves. The lines that were read are kept with
    // current values. A deleted section loses its keys and blank lines but keeps its comments. A
    // new key goes right after its header, and a new section goes to the end after one empty line.
    // Trailing blank lines and non-comment text before the first header are dropped, and every
    // line is trimmed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIniFile ini;
        ASSERT_TRUE(ini.Load(temp_.Write("settings.ini", c.file)));
        c.change(ini);
        EXPECT_EQ(Saved(ini), c.saved);
        // The merged lines are the document's lines now.
        EXPECT_EQ(Saved(ini), c.saved);
    }
}

TEST_F(IniFileTest, SaveKeepsOrReplacesThePath) {
    CIniFile ini;
    ini.SetString("A", "k", "1");
    EXPECT_FALSE(ini.Save());  // no path yet
    const std::string first = temp_.PathOf("first.ini");
    ASSERT_TRUE(ini.Save(first));
    ini.SetString("A", "k", "2");
    // Save without a path reuses the one recorded by Save(first).
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(TempDir::Read(first), std::string(kMark) + "[A]\r\nk=2\r\n");
    EXPECT_EQ(ini.Path(), first);
}

TEST_F(IniFileTest, FailedSaveLeavesTheDocumentUnchanged) {
    CIniFile ini;
    ASSERT_TRUE(ini.Load(temp_.Write("in.ini", "[A]\r\na=1\r\n\r\n")));
    ini.SetString("B", "b", "2");
    // The lines are taken after SetString, so the check below compares against the document as it
    // stood just before the save.
    const std::vector<std::string> lines = ini.Lines();
    EXPECT_FALSE(ini.Save(temp_.PathOf("no/such/dir.ini")));
    // After the failed save the lines are as before and the new key is still in memory, so a later
    // save can still write it.
    EXPECT_EQ(ini.Lines(), lines);
    EXPECT_EQ(ini.GetString("B", "b"), "2");
}

// Every name below a directory, sorted; symbolic links are listed as links.
std::vector<std::string> TreeOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.push_back(entry.path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(IniFileTest, SaveReplacesTheFileALinkPointsToAndKeepsItsMode) {
    fs::create_directory(temp_.PathOf("real"));
    const std::string real = temp_.Write("real/job.vmj", "[A]\r\na=1\r\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // A relative link beside the real directory; loading and saving go through this link.
    fs::create_symlink("real/job.vmj", temp_.PathOf("job.vmj"));

    CIniFile ini;
    ASSERT_TRUE(ini.Load(temp_.PathOf("job.vmj")));
    ini.SetString("A", "a", "2");
    ASSERT_TRUE(ini.Save());

    // The target gets the new text, the link still points to it, the mode set above is kept, and
    // no other file is left in either directory.
    EXPECT_EQ(TempDir::Read(real), std::string(kMark) + "[A]\r\na=2\r\n");
    EXPECT_EQ(fs::read_symlink(temp_.PathOf("job.vmj")), "real/job.vmj");
    EXPECT_EQ(fs::status(real).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(TreeOf(temp_.Path()), (std::vector<std::string>{"job.vmj", "real", "real/job.vmj"}));
}

TEST_F(IniFileTest, SaveIntoAReadOnlyDirectoryKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any directory";
    const std::string old = std::string(kMark) + "[A]\r\na=1\r\n";
    const std::string path = temp_.Write("job.vmj", old);
    CIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    ini.SetString("A", "a", "2");
    // Only the directory is made read-only while the file keeps its write permission, and Save
    // must still fail without touching the file.
    ASSERT_EQ(::chmod(temp_.Path().c_str(), 0555), 0);
    EXPECT_FALSE(ini.Save());
    ::chmod(temp_.Path().c_str(), 0755);
    // The mode was restored before any check, so a failing check cannot leave the directory
    // blocking later removal of its entries.
    EXPECT_EQ(TempDir::Read(path), old);
    // No leftover file may appear beside the old one.
    EXPECT_EQ(TreeOf(temp_.Path()), std::vector<std::string>{"job.vmj"});
}

// The test directory becomes a 64 KiB tmpfs, so that a disk can run full.
class IniFileFullDiskTest : public IniFileTest {
protected:
    void SetUp() override {
        IniFileTest::SetUp();
        if (::mount("tmpfs", temp_.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs for a full disk (needs root): "
                         << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        // mounted_ keeps a skipped SetUp from unmounting, and MNT_DETACH lets the unmount go
        // through even while the mount is still in use.
        if (mounted_)
            ::umount2(temp_.Path().c_str(), MNT_DETACH);
        IniFileTest::TearDown();
    }

    // Writes a file until the disk is full.
    void FillDisk(const std::string& name) const {
        std::FILE* filler = std::fopen(temp_.PathOf(name).c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        // Unbuffered, so each fwrite reaches the file system at once and the loop stops at the
        // first block that does not fit whole.
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(1024, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
    }

    bool mounted_ = false;
};

TEST_F(IniFileFullDiskTest, FailedSaveLeavesTheOldFileByteForByte) {
    const std::string old = std::string(kMark) + "; kept\r\n[General]\r\nKey=old\r\n";
    const std::string path = temp_.Write("Vaultmoor.ini", old);
    CIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    // The 8192-byte value needs more than the space left once FillDisk has stopped.
    const std::string big(8192, 'x');
    ini.SetString("General", "Key", big);
    FillDisk("filler");

    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(TempDir::Read(path), old);
    // The old file and the directory must both be unchanged: no partly written file is left
    // behind.
    EXPECT_EQ(TreeOf(temp_.Path()), (std::vector<std::string>{"Vaultmoor.ini", "filler"}));

    // With room again the same document is saved.
    fs::remove(temp_.PathOf("filler"));
    // The document that failed to save is still intact and is written in full once there is room.
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(TempDir::Read(path),
              std::string(kMark) + "; kept\r\n[General]\r\nKey=" + big + "\r\n");
    EXPECT_EQ(TreeOf(temp_.Path()), std::vector<std::string>{"Vaultmoor.ini"});
}

// Bucket of a name as the file format defines it, over its UTF-16 units.
size_t Bucket(std::u16string_view units) {
    // Starts from a fixed seed and, for each sampled UTF-16 unit, multiplies and then xors the
    // unit in. With step = size / 10 + 1, a 9-unit name samples every unit, and a 10-unit name
    // gets step 2 and samples units 0, 2, 4, 6 and 8. A character outside the basic plane counts
    // as two units.
    std::uint32_t h = 2166136261u;
    const size_t step = units.size() / 10 + 1;
    for (size_t i = 0; i < units.size(); i += step)
        h = (h * 16777619u) ^ units[i];
    return h % 17;
}

// The same name in UTF-8, as passed to the document, and in UTF-16, as Bucket hashes it.
struct Name {
    std::string utf8;
    std::u16string utf16;
};

// Buckets 0 to 16, the newest entry of a bucket first.
std::vector<std::string> IterationOrder(const std::vector<Name>& inserted) {
    std::vector<std::pair<size_t, size_t>> order;  // bucket, insertion index
    for (size_t i = 0; i < inserted.size(); ++i)
        order.emplace_back(Bucket(inserted[i].utf16), i);
    // Comparing indices with > makes the order strict, so the result is unique even though
    // std::sort is not stable.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    std::vector<std::string> names;
    for (const auto& entry : order)
        names.push_back(inserted[entry.second].utf8);
    return names;
}

const std::vector<Name>& TestNames() {
    // Built once; mixes ASCII, non-ASCII, a two-unit character and the empty name, and is used
    // both as sections and as keys.
    static const std::vector<Name> names = {
        {"General", u"General"},
        {"Filter_0", u"Filter_0"},
        {"Filter_1", u"Filter_1"},
        {"Filter_2", u"Filter_2"},
        {"Filter_10", u"Filter_10"},
        {"Action_0", u"Action_0"},
        {"MailAccount_0", u"MailAccount_0"},
        {"IncludeDirectories", u"IncludeDirectories"},
        {"\xC3\x9C"
         "bersicht",
         u"\u00DC"
         "bersicht"},
        {"\xF0\x9F\x99\x82 smile", u"\U0001F642 smile"},
        {"A", u"A"},
        {"B", u"B"},
        {"", u""},
        {"Colors", u"Colors"},
        {"Window", u"Window"},
        {"RecentJobs", u"RecentJobs"},
        {"Log", u"Log"},
        {"Compression", u"Compression"},
        {"Confirmation", u"Confirmation"},
        {"Cleanup", u"Cleanup"},
    };
    return names;
}

TEST_F(IniFileTest, DocumentWrittenFromScratchFollowsTheHashOrder) {
    CIniFile ini;
    for (const Name& name : TestNames()) {
        for (const Name& key : TestNames())
            ini.SetString(name.utf8, key.utf8, "v");
    }
    const std::vector<std::string> order = IterationOrder(TestNames());
    std::string expected;
    // Sections and keys share the same names and so the same order; every section after the first
    // is preceded by an empty line.
    for (const std::string& section : order) {
        if (!expected.empty())
            expected += "\r\n";
        expected += "[" + section + "]\r\n";
        for (const std::string& key : order)
            expected += key + "=v\r\n";
    }
    EXPECT_EQ(Saved(ini), expected);
}

TEST_F(IniFileTest, NewKeysOfALoadedSectionComeLastIteratedFirst) {
    CIniFile ini;
    ASSERT_TRUE(ini.Load(temp_.Write("in.ini", "[S]\r\nold=1\r\n")));
    // old comes first because loading adds it before any SetString, so it has the lowest insertion
    // index in the model.
    std::vector<Name> keys = {{"old", u"old"}};
    for (const Name& key : TestNames()) {
        ini.SetString("S", key.utf8, "v");
        keys.push_back(key);
    }
    std::vector<std::string> order = IterationOrder(keys);
    order.erase(std::find(order.begin(), order.end(), "old"));
    // The new keys appear in the reverse of the iteration order, above the loaded line, which is
    // the order that results when each one in turn goes right after the header.
    std::reverse(order.begin(), order.end());
    std::string expected = "[S]\r\n";
    for (const std::string& key : order)
        expected += key + "=v\r\n";
    expected += "old=1\r\n";
    EXPECT_EQ(Saved(ini), expected);
}

}  // namespace
}  // namespace vm
