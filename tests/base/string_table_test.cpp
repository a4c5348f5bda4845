/*
 * Tests the built-in text table: exact texts by number, sorted and unique numbers, empty results
 * for unknown numbers, printf-style filling through FormatText, translation overrides that are
 * accepted only when their placeholders match, and StrPrintf on long output.
 */
#include "base/string_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vm {
namespace {

TEST(StringTable, KnownTextsAreExact) {
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {800, "-Files-"},
        {801, "Drive_"},
        {900, "Error"},
        {901, "Question"},
        {902, "Warning"},
        {903, "Information"},
        {1060, "Unknown command line option."},
        {1061, "Job file not specified."},
        {1062,
         "Multiple job files specified.\nUse quotation marks for job file\nnames that "
         "contain spaces."},
        {1063, "Unable to load job file\n%s"},
        {1015,
         "There is no target directory specified for this job.\nPlease choose a "
         "suitable target directory. "},
        {1072,
         "Can't find  the specified log file.\nIt might have been renamed, moved or "
         "deleted."},
        {1501, "Opens Vaultmoor and runs the backup job \"%s\""},
        {4027, "Failed to connect via SSL\nDetails:%1"},
        {5101, "1 - Very fast compression "},
    };
    // Texts must match to the byte, trailing blanks and doubled spaces included, with line breaks
    // as real newline characters.
    for (const Case& c : cases)
        EXPECT_EQ(LoadTextByNumber(c.id), c.text) << "text " << c.id;
}

TEST(StringTable, NumbersAreSortedAndUniqueAndTextsHaveNoEscapes) {
    const auto texts = BuiltInTexts();
    ASSERT_FALSE(texts.empty());
    for (size_t i = 1; i < texts.size(); ++i) {
        // Each number must be larger than the one before, which makes the numbers both sorted and
        // unique.
        EXPECT_LT(texts[i - 1].id, texts[i].id) << "at index " << i;
    }
    for (const TextEntry& e : texts) {
        EXPECT_FALSE(e.text.empty()) << e.id;
        // Line breaks and quotes are real characters, never escape sequences.
        EXPECT_EQ(e.text.find('\\'), std::string_view::npos) << e.id;
        EXPECT_EQ(LoadTextByNumber(e.id), e.text);
    }
}

TEST(StringTable, UnknownNumberGivesEmptyZeroTerminatedView) {
    for (int id : {0, -1, 102, 2001, 935, 99999}) {
        const std::string_view text = LoadTextByNumber(id);
        EXPECT_TRUE(text.empty()) << id;
        // The view is never null and points at a zero byte, so its data() can be used as a C
        // string.
        ASSERT_NE(text.data(), nullptr);
        EXPECT_EQ(*text.data(), '\0');
    }
    // Formatting an unknown number gives an empty string whatever the argument.
    EXPECT_EQ(FormatText(static_cast<TextId>(2001), 5), "");
}

TEST(StringTable, FormatTextFillsPlaceholders) {
    EXPECT_EQ(FormatText(TextId::kJobLoadError, "/jobs/Daily.vmj"),
              "Unable to load job file\n/jobs/Daily.vmj");
    EXPECT_EQ(FormatText(TextId::kShutdownCountdown, 15), "Shutting down Computer in 15 seconds");
    EXPECT_EQ(FormatText(TextId::kCleanupTitleContinueIn, 1, 2, 3),
              "Cleanup Confirmation - cleanup will continue in 01:02:03");
    EXPECT_EQ(
        FormatText(TextId::kMailFailedWithResponse, "a@b.example", "Home", "refused", "550 no"),
        "Failed to send the mail to a@b.example via \"Home\".\nDescription: refused\n"
        "Response: 550 no");
    // Without arguments the text is taken as it is, '%' included.
    EXPECT_EQ(FormatText(TextId::kSmtpDisconnected),
              "A graceful disconnect had occurred\nLast Response: %1");
}

// Overrides are set through a free function and outlast a test, so they are reset after each test,
// pass or fail.
class StringTableOverrides : public ::testing::Test {
protected:
    void TearDown() override { SetTextOverrides({}); }
};

TEST_F(StringTableOverrides, ReplaceTextsWithMatchingPlaceholders) {
    SetTextOverrides({{900, "Fehler"}, {1063, "Auftragsdatei kann nicht geladen werden\n%s"}});
    EXPECT_EQ(LoadText(TextId::kCaptionError), "Fehler");
    EXPECT_EQ(FormatText(TextId::kJobLoadError, "x.vmj"),
              "Auftragsdatei kann nicht geladen werden\nx.vmj");
    EXPECT_EQ(LoadText(TextId::kCaptionQuestion), "Question");  // not replaced: English stays

    // An empty set brings every built-in text back.
    SetTextOverrides({});
    EXPECT_EQ(LoadText(TextId::kCaptionError), "Error");
}

TEST_F(StringTableOverrides, DropFaultyReplacements) {
    SetTextOverrides({
        {1063, "Datei %s %s"},          // one argument too many
        {360, "Herunterfahren in %s"},  // wrong type
        {1061, "Keine Datei: %s"},      // placeholder where the original has none
        {2001, "example.org"},          // the program has no such text
        {3021, "Noch %02d:%02d:%02d"},  // widths kept: fine
    });
    // Each faulty override is dropped on its own, while the valid one still applies, as the last
    // check shows.
    EXPECT_EQ(LoadText(TextId::kJobLoadError), "Unable to load job file\n%s");
    EXPECT_EQ(LoadText(TextId::kShutdownCountdown), "Shutting down Computer in %d seconds");
    EXPECT_EQ(LoadText(TextId::kJobFileNotSpecified), "Job file not specified.");
    EXPECT_EQ(LoadTextByNumber(2001), "");
    EXPECT_EQ(FormatText(TextId::kCleanupTitleContinueIn, 0, 0, 9), "Noch 00:00:09");
}

TEST(PlaceholderSignature, CountsArgumentsNotDecoration) {
    // %% is a literal percent and adds nothing. Flags and widths are ignored, but length
    // modifiers, a * width and a trailing lone % each change the signature. Positional markers
    // like %1 compare by argument, not by the text around them.
    EXPECT_EQ(PlaceholderSignature("no placeholders, 100%% sure"), "");
    EXPECT_EQ(PlaceholderSignature("%02d:%2d:%d"), PlaceholderSignature("%d %d %d"));
    EXPECT_NE(PlaceholderSignature("%d"), PlaceholderSignature("%ld"));
    EXPECT_NE(PlaceholderSignature("%*d"), PlaceholderSignature("%d"));
    EXPECT_NE(PlaceholderSignature("%s"), PlaceholderSignature("%s%"));
    EXPECT_EQ(PlaceholderSignature("Last Response: %1"), PlaceholderSignature("Antwort: %1"));
}

TEST(StrPrintf, FormatsLongTexts) {
    const std::string long_name(5000, 'x');
    // A 5000-character argument must come back whole, together with the rest of the format.
    const std::string text = StrPrintf("<%s|%d>", long_name.c_str(), -42);
    EXPECT_EQ(text, "<" + long_name + "|-42>");
    // An empty result stays empty, and floating-point precision follows printf.
    EXPECT_EQ(StrPrintf("%s", ""), "");
    EXPECT_EQ(StrPrintf("%.2f MiB", 1.5), "1.50 MiB");
}

}  // namespace
}  // namespace vm
