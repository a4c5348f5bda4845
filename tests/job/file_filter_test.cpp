/*
 * Exercises CFileFilter matching and its ini form, the CFileFilterMap that indexes filters by GUID
 * and by name, and the GUID text generator. Match takes a name, file time, size and attributes,
 * and only the tests whose bit is set in options take part. The bounds tests pass a fixed now, so
 * age limits are measured from it. Filters are saved to CIniFile sections named Filter_N and read
 * back.
 */
#include "job/file_filter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "base/ini_file.h"
#include "job/file_filter_map.h"
#include "platform/guid.h"
#include "support/temp_dir.h"

namespace vm {
namespace {

// FromText's result is not checked. Short forms such as "2024" are used where the time takes no
// part.
CDateTime At(const char* text) {
    CDateTime t;
    t.FromText(text);
    return t;
}

CFileFilter NameFilter(std::string pattern) {
    CFileFilter f;
    f.options = CFileFilter::kFileNames;
    f.patterns = {std::move(pattern)};
    return f;
}

// Accepts only 38 characters: braces at both ends, dashes at indices 9, 14, 19 and 24, and
// upper-case hex digits elsewhere, so lower-case hex fails.
bool IsGuidText(const std::string& text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (c != '-')
                return false;
        } else if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) {
            return false;
        }
    }
    return true;
}

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class FileFilterWildcard : public ::testing::TestWithParam<WildcardCase> {};

// A star stops at the first place where the following literal run occurs, with no retry, and
// letters fold case. For *a on banana the star stops before the 'a' at index 1 and "nana" is left
// over, so the match fails. *Ω fails on ωμεγα the same way at its first ω.
TEST_P(FileFilterWildcard, MatchesByFirstOccurrenceWithoutBacktracking) {
    const WildcardCase& c = GetParam();
    EXPECT_EQ(NameFilter(c.pattern).Match(c.name, CDateTime(), 0, 0), c.matches)
        << "pattern '" << c.pattern << "' name '" << c.name << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileFilterWildcard,
    ::testing::Values(
        WildcardCase{"*.txt", "Report.TXT", true},
        WildcardCase{"*.txt", "a.txt.txt", false},  // first ".txt" does not end the name
        WildcardCase{"*a", "banana", false}, WildcardCase{"*an*", "banana", true},
        WildcardCase{"*.*", "README", false}, WildcardCase{"*.*", "archive.tar.gz", true},
        WildcardCase{"*", "README", true}, WildcardCase{"*", "", true},
        WildcardCase{"index*.htm?", "index2.html", true},
        WildcardCase{"index*.htm?", "index.htm", false}, WildcardCase{"a?c", "abc", true},
        WildcardCase{"a?c", "ac", false}, WildcardCase{"a?c", "abcd", false},
        WildcardCase{"?", "", false}, WildcardCase{"*?", "x", true}, WildcardCase{"", "", true},
        WildcardCase{"", "a", false}, WildcardCase{"abc", "ab", false},
        WildcardCase{"*b*d", "abxcd", true},
        WildcardCase{"My File*", "my file 2.doc", true},  // blanks belong to the pattern
        WildcardCase{"ÄRGER*.TXT", "ärger-1.txt", true},  // non-ASCII letters fold too
        WildcardCase{"?.txt", "é.txt", true},             // '?' takes one character, not one byte
        WildcardCase{"*Ω", "ωμεγα", false}));

// With options zero every file matches, even an empty name of size -1. Turning on kFileNames with
// no patterns fails every name.
TEST(FileFilter, NoOptionMatchesEveryFileAndNamesWithoutPatternsMatchNone) {
    CFileFilter all;
    all.minSize = 1 << 20;  // values without their option bit take no part
    all.patterns = {"*.nothing"};
    EXPECT_TRUE(all.Match("x.bin", CDateTime(), 0, kFileAttributeHidden));
    EXPECT_TRUE(all.Match("", At("1990 01 01"), -1, 0));

    CFileFilter none;
    none.options = CFileFilter::kFileNames;
    EXPECT_FALSE(none.Match("a.txt", CDateTime(), 0, 0));
}

// SetFileNames splits on '|', drops empty pieces and keeps blanks, so " notes " matches " Notes "
// but not "notes". GetFileNames joins with single bars.
TEST(FileFilter, AnyOfSeveralPatternsMatches) {
    CFileFilter f;
    f.options = CFileFilter::kFileNames;
    f.SetFileNames("*.doc||*.txt| notes ");
    ASSERT_EQ(f.patterns, (std::vector<std::string>{"*.doc", "*.txt", " notes "}));
    EXPECT_EQ(f.GetFileNames(), "*.doc|*.txt| notes ");
    EXPECT_TRUE(f.Match("a.TXT", CDateTime(), 0, 0));
    EXPECT_TRUE(f.Match(" Notes ", CDateTime(), 0, 0));
    EXPECT_FALSE(f.Match("notes", CDateTime(), 0, 0));
    f.SetFileNames("||");
    EXPECT_TRUE(f.patterns.empty());
}

struct BoundsCase {
    const char* label;
    std::uint32_t options;
    const char* fileTime;
    std::int64_t size;
    std::uint32_t attributes;
    bool matches;
};

class FileFilterBounds : public ::testing::TestWithParam<BoundsCase> {};

// c.options chooses which of these fixed bounds apply. At now 2024-03-10 12:00, a one-day minAge
// allows file times up to 03-09 12:00:00. A seven-day maxAge allows times from 03-03 12:00:00.
// Both ends count as inside, and the attributes must include both bits, with extras allowed.
TEST_P(FileFilterBounds, AreInclusive) {
    const BoundsCase& c = GetParam();
    CFileFilter f;
    f.options = c.options;
    f.minTime = At("2024 01 01 00 00 00");
    f.maxTime = At("2024 01 31 23 59 59");
    f.minAge = CDateTimeSpan(1, 0, 0, 0);
    f.maxAge = CDateTimeSpan(7, 0, 0, 0);
    f.minSize = 1024;
    f.maxSize = 1024;
    f.attributes = kFileAttributeReadOnly | kFileAttributeHidden;
    const CDateTime now = At("2024 03 10 12 00 00");
    EXPECT_EQ(f.Match("file.dat", At(c.fileTime), c.size, c.attributes, now), c.matches) << c.label;
}

constexpr std::uint32_t kRoHidden = kFileAttributeReadOnly | kFileAttributeHidden;

// The combined row clears the age bits because a file from 2024-01-15 is far older than the
// seven-day maxAge at this now.
INSTANTIATE_TEST_SUITE_P(
    Table, FileFilterBounds,
    ::testing::Values(
        BoundsCase{"min time exact", CFileFilter::kMinTime, "2024 01 01 00 00 00", 0, 0, true},
        BoundsCase{"min time earlier", CFileFilter::kMinTime, "2023 12 31 23 59 59", 0, 0, false},
        BoundsCase{"max time exact", CFileFilter::kMaxTime, "2024 01 31 23 59 59", 0, 0, true},
        BoundsCase{"max time later", CFileFilter::kMaxTime, "2024 02 01 00 00 00", 0, 0, false},
        BoundsCase{"min age exact", CFileFilter::kMinAge, "2024 03 09 12 00 00", 0, 0, true},
        BoundsCase{"min age too young", CFileFilter::kMinAge, "2024 03 09 12 00 01", 0, 0, false},
        BoundsCase{"max age exact", CFileFilter::kMaxAge, "2024 03 03 12 00 00", 0, 0, true},
        BoundsCase{"max age too old", CFileFilter::kMaxAge, "2024 03 03 11 59 59", 0, 0, false},
        BoundsCase{"size exact", CFileFilter::kMinSize | CFileFilter::kMaxSize, "2024", 1024, 0,
                   true},
        BoundsCase{"size below", CFileFilter::kMinSize | CFileFilter::kMaxSize, "2024", 1023, 0,
                   false},
        BoundsCase{"size above", CFileFilter::kMinSize | CFileFilter::kMaxSize, "2024", 1025, 0,
                   false},
        BoundsCase{"all attributes", CFileFilter::kAttributes, "2024", 0, kRoHidden, true},
        BoundsCase{"more attributes", CFileFilter::kAttributes, "2024", 0,
                   kRoHidden | kFileAttributeArchive, true},
        BoundsCase{"hidden only", CFileFilter::kAttributes, "2024", 0, kFileAttributeHidden, false},
        BoundsCase{"no attributes", CFileFilter::kAttributes, "2024", 0, 0, false},
        BoundsCase{"every test passes", 0xFE & ~(CFileFilter::kMinAge | CFileFilter::kMaxAge),
                   "2024 01 15 00 00 00", 1024, kRoHidden, true},
        BoundsCase{"one test of several fails", CFileFilter::kMinTime | CFileFilter::kMinSize,
                   "2024 01 15 00 00 00", 1000, 0, false}));

// The four-argument Match measures age from the current clock.
TEST(FileFilter, AgeTestsWithoutInjectedTimeUseTheClock) {
    CFileFilter f;
    f.options = CFileFilter::kMaxAge;
    f.maxAge = CDateTimeSpan(1, 0, 0, 0);
    EXPECT_TRUE(f.Match("a", CDateTime::Now(), 0, 0));
    EXPECT_FALSE(f.Match("a", At("2000 01 01"), 0, 0));
}

// Both time bounds become one value no earlier than the call, so the defaults follow the clock.
TEST(FileFilter, ResetKeepsOnlyTheGuid) {
    CFileFilter f = NameFilter("*.txt");
    f.guid = "{G}";
    f.name = "Text";
    f.maxSize = 5;
    f.attributes = 1;
    f.minTime = At("2000 01 01");
    const CDateTime before = CDateTime::Now();
    f.Reset();
    EXPECT_EQ(f.guid, "{G}");
    EXPECT_TRUE(f.name.empty());
    EXPECT_EQ(f.options, 0u);
    EXPECT_TRUE(f.patterns.empty());
    EXPECT_EQ(f.maxSize, 0);
    EXPECT_EQ(f.attributes, 0u);
    EXPECT_GE(f.minTime.Compare(before), 0);
    EXPECT_EQ(f.minTime, f.maxTime);
}

// Patterns compare as exact strings in order, so swapped order or different letter case makes
// filters unequal.
TEST(FileFilter, EqualityComparesPatternsInOrderAndExactly) {
    CFileFilter a;
    a.SetFileNames("*.a|*.b");
    CFileFilter b = a;
    EXPECT_EQ(a, b);
    b.SetFileNames("*.b|*.a");
    EXPECT_NE(a, b);
    b.SetFileNames("*.A|*.b");
    EXPECT_NE(a, b);
    b = a;
    b.maxTime = b.maxTime.Add(CDateTimeSpan(1));
    EXPECT_NE(a, b);
}

// Index 15 is the first digit of the third group and index 20 the first of the fourth. All 1000
// results must also differ.
TEST(Guid, NewGuidTextIsRandomVersion4InRegistryForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string g = NewGuidText();
        ASSERT_TRUE(IsGuidText(g)) << g;
        EXPECT_EQ(g[15], '4') << g;
        EXPECT_NE(std::string("89AB").find(g[20]), std::string::npos) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Sets every option bit, a name with a backslash and a tab, patterns with blanks, and a maxSize
// past the 32-bit range.
CFileFilter FullFilter() {
    CFileFilter f;
    f.guid = NewGuidText();
    f.name = "Office \\ files\tand more";
    f.options = 0xFF;
    f.SetFileNames(" a b*|*.doc|*.xls");
    f.minAge = CDateTimeSpan(2, 0, 0, 0);
    f.maxAge = CDateTimeSpan(0, 3, 0, 0);
    f.minTime = At("2024 01 01 00 00 00");
    f.maxTime = At("2024 12 31 23 59 59");
    f.minSize = 1;
    f.maxSize = 5'000'000'000LL;
    f.attributes = kFileAttributeArchive | kFileAttributeReadOnly;
    return f;
}

// Ages are saved as seconds: 2 × 86400 = 172800 and 3 × 3600 = 10800. Type is options in decimal,
// and 0xFF gives 255.
TEST(FileFilterFile, SavesEveryKeyInItsForm) {
    CIniFile ini;
    const CFileFilter f = FullFilter();
    f.Save(ini, "Filter_0");
    EXPECT_EQ(ini.GetString("Filter_0", "GUID"), f.guid);
    EXPECT_EQ(ini.GetString("Filter_0", "Type"), "255");
    EXPECT_EQ(ini.GetString("Filter_0", "FileNames"), " a b*|*.doc|*.xls");
    EXPECT_EQ(ini.GetString("Filter_0", "MinTime"), "2024 01 01 00 00 00");
    EXPECT_EQ(ini.GetString("Filter_0", "MaxTime"), "2024 12 31 23 59 59");
    EXPECT_EQ(ini.GetString("Filter_0", "MinAge"), "172800");
    EXPECT_EQ(ini.GetString("Filter_0", "MaxAge"), "10800");
    EXPECT_EQ(ini.GetString("Filter_0", "MinSize"), "1");
    EXPECT_EQ(ini.GetString("Filter_0", "MaxSize"), "5000000000");
    EXPECT_EQ(ini.GetString("Filter_0", "Attributes"), "33");
}

// The loaded map must equal the saved one, so every field survives the file, including the 64-bit
// size.
TEST(FileFilterFile, RoundTripsThroughAFile) {
    const TempDir temp("vm_filter_");
    const std::string path = temp.PathOf("filters.vmj");

    CFileFilterMap filters;
    filters.AddOrReplace(FullFilter());
    CFileFilter other = NameFilter("*.txt");
    other.guid = NewGuidText();
    other.name = "Text";
    filters.AddOrReplace(other);

    CIniFile out;
    filters.Save(out);
    ASSERT_TRUE(out.Save(path));

    CIniFile in;
    ASSERT_TRUE(in.Load(path));
    CFileFilterMap loaded;
    loaded.Load(in);
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded, filters);
}

// A missing or empty GUID gets a new one on each Load, so two reads of Filter_0 differ. Missing
// times default to now, which before and after bracket.
TEST(FileFilterFile, MissingKeysGiveDefaultsAndAFreshGuidOnEveryRead) {
    CIniFile ini;
    ini.Parse("[Filter_0]\nName=Bare\n[Filter_1]\nGUID=\nName=EmptyGuid\n");
    const CDateTime before = CDateTime::Now();
    CFileFilter a, b, c;
    a.Load(ini, "Filter_0");
    b.Load(ini, "Filter_0");
    c.Load(ini, "Filter_1");
    const CDateTime after = CDateTime::Now();

    EXPECT_TRUE(IsGuidText(a.guid));
    EXPECT_TRUE(IsGuidText(c.guid));
    EXPECT_NE(a.guid, b.guid);
    EXPECT_EQ(a.name, "Bare");
    EXPECT_EQ(a.options, 0u);
    EXPECT_TRUE(a.patterns.empty());
    EXPECT_EQ(a.minAge.Seconds(), 0);
    EXPECT_EQ(a.maxSize, 0);
    EXPECT_EQ(a.attributes, 0u);
    EXPECT_GE(a.minTime.Compare(before), 0);
    EXPECT_LE(a.maxTime.Compare(after), 0);
}

// Sections are read from Filter_0 upward and reading stops at the first missing number, so
// Filter_3 is never seen. The repeated {A} replaces the first filter, which takes the name First
// with it.
TEST(FileFilterFile, SectionsAreReadUpToTheFirstGapAndLaterGuidsReplace) {
    CIniFile ini;
    ini.Parse(
        "[Filter_0]\nGUID={A}\nName=First\n"
        "[Filter_1]\nGUID={A}\nName=Second\n"
        "[Filter_3]\nGUID={C}\nName=AfterGap\n");
    CFileFilterMap filters;
    filters.Load(ini);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters.GetByGuid("{A}")->name, "Second");
    EXPECT_EQ(filters.GetByName("First"), nullptr);
}

// A name leads to the filter added last under it, and re-adding A moves only A's own name.
TEST(FileFilterMap, NamesLeadToTheFilterAddedLast) {
    CFileFilterMap map;
    CFileFilter a, b;
    a.guid = "{A}";
    a.name = "Same";
    b.guid = "{B}";
    b.name = "Same";
    map.AddOrReplace(a);
    map.AddOrReplace(b);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.GetByName("Same")->guid, "{B}");

    // Renaming A must not take the name away from B.
    a.name = "Renamed";
    map.AddOrReplace(a);
    EXPECT_EQ(map.GetByName("Same")->guid, "{B}");
    EXPECT_EQ(map.GetByName("Renamed")->guid, "{A}");

    map.RemoveByGuid("{B}");
    EXPECT_EQ(map.GetByName("Same"), nullptr);
    EXPECT_EQ(map.GetByGuid("{B}"), nullptr);
    EXPECT_NE(map.GetByGuid("{A}"), nullptr);
}

TEST(FileFilterMap, EqualityNeedsSameFiltersUnderSameGuidsAndSameNames) {
    CFileFilterMap a;
    CFileFilter f = NameFilter("*.txt");
    f.guid = "{F}";
    f.name = "Text";
    a.AddOrReplace(f);
    CFileFilterMap b = a;
    EXPECT_EQ(a, b);

    f.patterns = {"*.TXT"};
    b.AddOrReplace(f);
    EXPECT_NE(a, b);

    b = a;
    CFileFilter g = f;
    g.guid = "{G}";
    b.AddOrReplace(g);
    EXPECT_NE(a, b);
    b.RemoveByGuid("{G}");
    EXPECT_NE(a, b);  // the name "Text" left with {G}
    // Re-adding {F} puts the name Text back on it, so the maps are equal again.
    b.AddOrReplace(*a.GetByGuid("{F}"));
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace vm
