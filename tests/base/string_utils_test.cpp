/*
 * Tests a character tokenizer and two string arrays. CStringTokenizer splits text at any of a set
 * of delimiter characters. CSortedStringArray keeps its items in a case-folded order, or a
 * case-sensitive one for POSIX paths, and its Find returns an index or the complement of the
 * insertion point. CStringArrayEx keeps items in insertion order. Tokenizer cases go through
 * Tokens, which drains the tokenizer and checks that it is exhausted. Sorted arrays are built with
 * Sorted and read back through Items, so each check compares plain vectors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sorted_string_array.h"
#include "base/string_array_ex.h"
#include "base/string_tokenizer.h"

namespace vm {
namespace {

// Collects tokens by alternating HasMoreTokens and NextToken. It then checks that one more
// NextToken after exhaustion yields an empty string rather than failing, so every table case also
// checks the exhausted state.
std::vector<std::string> Tokens(const std::string& text, const std::string& delimiters) {
    CStringTokenizer tokenizer(text, delimiters);
    std::vector<std::string> tokens;
    while (tokenizer.HasMoreTokens())
        tokens.push_back(tokenizer.NextToken());
    EXPECT_EQ(tokenizer.NextToken(), "");
    return tokens;
}

// Runs of delimiters and leading or trailing delimiters yield no empty tokens: "a||b" gives a and
// b, and "||||" gives nothing. An empty delimiter set leaves the whole text as one token.
TEST(StringTokenizer, CutsAtDelimiterCharacters) {
    using V = std::vector<std::string>;
    const struct {
        std::string text, delimiters;
        V expected;
    } cases[] = {
        {"a||b", "|", {"a", "b"}},
        {"||||", "|", {}},
        {"", "|", {}},
        {"|a|", "|", {"a"}},
        {"  one two\tthree ", " \t", {"one", "two", "three"}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {"rest of it", "", {"rest of it"}},
        {"x€y€€z", "€", {"x", "y", "z"}},
        {"ä|ö|", "|", {"ä", "ö"}},
        // A delimiter is a whole character: neither the lead byte of € nor a
        // truncated € splits a text.
        {"x€y", "\xE2", {"x€y"}},
        {"a\xE2\x82z", "€", {"a\xE2\x82z"}},
        {"a\xFF"
         "b",
         "\xFF",
         {"a", "b"}},
        {"a\xEF\xBF\xBD"
         "b\xFF"
         "c",
         "\xEF\xBF\xBD",
         {"a",
          "b\xFF"
          "c"}},
    };
    for (const auto& c : cases) {
        // The label names the failing case, which the loop alone would hide.
        SCOPED_TRACE(c.text + " / " + c.delimiters);
        EXPECT_EQ(Tokens(c.text, c.delimiters), c.expected);
    }
}

// NextToken alone skips leading delimiters: "||a||bc|" gives a, then bc, then an empty string,
// after which HasMoreTokens is false.
TEST(StringTokenizer, NextTokenWorksWithoutHasMoreTokens) {
    CStringTokenizer tokenizer("||a||bc|", "|");
    EXPECT_EQ(tokenizer.NextToken(), "a");
    EXPECT_EQ(tokenizer.NextToken(), "bc");
    EXPECT_EQ(tokenizer.NextToken(), "");
    EXPECT_FALSE(tokenizer.HasMoreTokens());
}

// Takes the array by value so a caller can pass one made by ForPaths and keep its ordering.
// Inserting with duplicates allowed makes every item land.
CSortedStringArray Sorted(CSortedStringArray array, const std::vector<std::string>& items) {
    for (const auto& item : items)
        array.Insert(item, true);
    return array;
}

// Copies the iteration order into a vector, so the stored order can be compared with EXPECT_EQ.
std::vector<std::string> Items(const CSortedStringArray& array) {
    return std::vector<std::string>(array.begin(), array.end());
}

TEST(SortedStringArray, KeepsCaseInsensitiveOrder) {
    const auto array = Sorted(CSortedStringArray(),
                              {"delta", "Bravo", "alpha", "Charlie", "ÄRGER", "zulu", "Écru"});
    // Folded code point order: a, b, c, d, z, then ä (U+00E4), é (U+00E9).
    EXPECT_EQ(Items(array), (std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta", "zulu",
                                                      "ÄRGER", "Écru"}));
    // Find ignores case here: BRAVO finds Bravo at 1 and ärger finds ÄRGER at 5, so the folding
    // reaches non-ASCII letters.
    EXPECT_EQ(array.Find("BRAVO"), 1);
    EXPECT_EQ(array.Find("ärger"), 5);
    EXPECT_EQ(array.Find("écru"), 6);
}

TEST(SortedStringArray, FindGivesIndexOrComplementOfInsertionPoint) {
    const auto array = Sorted(CSortedStringArray(), {"b", "d", "f"});
    // With b, d and f stored, a missing text gives the complement of where it would go. c sorts
    // between b and d, so Find returns ~1, which is -2; g, past the end, returns ~3.
    const struct {
        const char* text;
        std::ptrdiff_t expected;
    } cases[] = {{"a", ~0}, {"b", 0}, {"c", ~1}, {"D", 1}, {"e", ~2}, {"f", 2}, {"g", ~3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(array.Find(c.text), c.expected);
    }
    // An empty array gives ~0, which is -1, for any text.
    EXPECT_EQ(CSortedStringArray().Find("x"), -1);
}

TEST(SortedStringArray, FindsWindowsPathsWithoutRegardToCase) {
    const auto array = Sorted(CSortedStringArray(), {"C:\\data\\", "D:\\"});
    EXPECT_EQ(array.Find("C:\\DATA\\"), 0);
    // An array made for Windows paths matches case-insensitively like the default array.
    const auto paths = Sorted(CSortedStringArray::ForPaths(PathStyle::Windows()), {"C:\\data\\"});
    EXPECT_EQ(paths.Find("C:\\DATA\\"), 0);
}

TEST(SortedStringArray, PosixPathsAreCaseSensitive) {
    auto paths = CSortedStringArray::ForPaths(PathStyle::Posix());
    // Comparison is case-sensitive here, so A.txt is a distinct item that sorts before a.txt,
    // leaving a.txt at index 1.
    EXPECT_TRUE(paths.Insert("/home/a.txt", false));
    EXPECT_TRUE(paths.Insert("/home/A.txt", false));
    EXPECT_FALSE(paths.Insert("/home/a.txt", false));
    EXPECT_EQ(Items(paths), (std::vector<std::string>{"/home/A.txt", "/home/a.txt"}));
    EXPECT_EQ(paths.Find("/home/a.txt"), 1);
}

TEST(SortedStringArray, InsertHonoursAllowDuplicate) {
    CSortedStringArray array;
    EXPECT_TRUE(array.Insert("Data", false));
    // Duplicates are judged by the array's order, so DATA counts as a copy of Data and is refused
    // unless duplicates are allowed.
    EXPECT_FALSE(array.Insert("DATA", false));
    EXPECT_EQ(array.GetCount(), 1u);
    EXPECT_TRUE(array.Insert("DATA", true));
    EXPECT_EQ(array.size(), 2u);
}

TEST(SortedStringArray, EditingAndExactEquality) {
    auto a = Sorted(CSortedStringArray(), {"x", "y", "z"});
    auto b = Sorted(CSortedStringArray::ForPaths(), {"x", "y", "z"});
    // The arrays hold the same strings, so they compare equal even though one comes from ForPaths.
    EXPECT_TRUE(a == b);
    b.RemoveAt(1);
    EXPECT_EQ(Items(b), (std::vector<std::string>{"x", "z"}));
    EXPECT_FALSE(a == b);
    // InsertAt puts an item at the given index, here a differently cased one in the gap at 1.
    b.InsertAt(1, "Y");
    EXPECT_FALSE(a == b);  // equal under the order, but not exactly
    EXPECT_EQ(b[1], "Y");
    a.Clear();
    EXPECT_TRUE(a.empty());
    // Clearing empties the array, so Find reports insertion point 0.
    EXPECT_EQ(a.Find("x"), ~0);
}

// Add returns the new item's index, and InsertAt at the current count (3) appends.
TEST(StringArrayEx, KeepsInsertionOrderAndComparesExactly) {
    CStringArrayEx a;
    EXPECT_EQ(a.Add("b"), 0u);
    EXPECT_EQ(a.Add("a"), 1u);
    a.InsertAt(0, "c");
    a.InsertAt(3, "d");
    EXPECT_EQ(a, (CStringArrayEx{"c", "b", "a", "d"}));
    a.RemoveAt(1);
    EXPECT_EQ(a.GetCount(), 3u);
    EXPECT_EQ(a[1], "a");
    a[1] = "A";
    // Equality is exact and positional: a changed case or a missing item makes the arrays unequal.
    EXPECT_NE(a, (CStringArrayEx{"c", "a", "d"}));
    EXPECT_NE(a, (CStringArrayEx{"c", "A"}));
    a.Clear();
    EXPECT_EQ(a, CStringArrayEx());
}

}  // namespace
}  // namespace vm
