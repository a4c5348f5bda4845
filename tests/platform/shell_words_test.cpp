#include "platform/shell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vm {
namespace {

struct ShellWordsCase {
    const char* text;
    std::vector<std::string> words;
};

class ShellWordsTest : public ::testing::TestWithParam<ShellWordsCase> {};

TEST_P(ShellWordsTest, SplitsLikeAShellWithoutExpansion) {
    EXPECT_EQ(SplitShellWords(GetParam().text), GetParam().words) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellWordsTest,
    ::testing::Values(
        ShellWordsCase{"", {}}, ShellWordsCase{" \t\n ", {}},
        ShellWordsCase{"  -a  -b\tc\n", {"-a", "-b", "c"}},
        // Quotes group words and may join with unquoted text.
        ShellWordsCase{R"("My Documents/a b.txt" x)", {"My Documents/a b.txt", "x"}},
        ShellWordsCase{R"(--name='two words'!)", {"--name=two words!"}},
        ShellWordsCase{R"('' "" x)", {"", "", "x"}},
        // Single quotes keep backslashes and double quotes.
        ShellWordsCase{R"('a\b "c"')", {R"(a\b "c")"}},
        // Inside double quotes a backslash escapes only $ ` " \ and itself.
        ShellWordsCase{R"("a\"b" "c\\d" "e\nf" "\$x")", {R"(a"b)", R"(c\d)", R"(e\nf)", "$x"}},
        // Outside quotes a backslash keeps the next character; before a
        // line break it joins the lines.
        ShellWordsCase{R"(a\ b c\"d \'e)", {"a b", R"(c"d)", "'e"}},
        ShellWordsCase{"ab\\\ncd", {"abcd"}}, ShellWordsCase{"x\\", {"x\\"}},
        // No expansion of any kind.
        ShellWordsCase{"$HOME ~ *.txt a;b `id` $(id) a|b >out",
                       {"$HOME", "~", "*.txt", "a;b", "`id`", "$(id)", "a|b", ">out"}},
        // An open quote runs to the end.
        ShellWordsCase{R"(a "b c)", {"a", "b c"}}, ShellWordsCase{"a 'b c", {"a", "b c"}},
        // UTF-8 passes through.
        ShellWordsCase{"\"Gr\xC3\xBC\xC3\x9F"
                       "e\" \xE2\x82\xAC",
                       {"Gr\xC3\xBC\xC3\x9F"
                        "e",
                        "\xE2\x82\xAC"}}));

}  // namespace
}  // namespace vm
