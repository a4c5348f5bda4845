/*
 * Checks that the TextId enumeration and the built-in text table match one to one. Enumerators
 * pulls "kName = number," entries out of the header with a regex. Each number must be unique and
 * load a non-empty text, and each BuiltInTexts id must be one of those numbers. A second test
 * spot-checks a few names against their texts.
 */
#include "base/text_id.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "base/string_table.h"

namespace vm {
namespace {

// The enumerators as the header lists them, name by name: C++ cannot list the
// members of an enum, so the check reads the header itself.
std::map<std::string, int> Enumerators() {
    // If the header can't be opened the text is empty, giving an empty map, which the test's
    // ASSERT_FALSE reports.
    std::ifstream in(VM_TESTS_DIR "/../src/base/text_id.h");
    std::stringstream header;
    header << in.rdbuf();
    const std::string text = header.str();
    // Only indented entries with an explicit number and a trailing comma match, so any other
    // enumerator goes unchecked.
    const std::regex entry(R"(\n\s+(k\w+) = (\d+),)");
    std::map<std::string, int> enumerators;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const bool inserted = enumerators.emplace((*it)[1], std::stoi((*it)[2])).second;
        EXPECT_TRUE(inserted) << "duplicate name " << (*it)[1];
    }
    return enumerators;
}

TEST(TextId, EveryEnumeratorHasATextAndEveryTextAName) {
    const std::map<std::string, int> enumerators = Enumerators();
    ASSERT_FALSE(enumerators.empty());
    std::set<int> values;
    for (const auto& [name, value] : enumerators) {
        EXPECT_TRUE(values.insert(value).second) << name << " repeats the number " << value;
        EXPECT_FALSE(LoadText(static_cast<TextId>(value)).empty()) << name << " has no text";
    }
    std::set<int> numbers;
    for (const TextEntry& entry : BuiltInTexts()) {
        numbers.insert(entry.id);
        EXPECT_TRUE(values.contains(entry.id)) << "text " << entry.id << " has no name";
    }
    // Equal sets also mean no named number is missing from the table.
    EXPECT_EQ(values, numbers);
}

TEST(TextId, NamesReachTheirTexts) {
    EXPECT_EQ(LoadText(TextId::kBrowse), "...");
    EXPECT_EQ(LoadText(TextId::kCaptionError), "Error");
    EXPECT_EQ(LoadText(TextId::kStatusScanningSources), "Scanning source directories...");
    // A value-initialised TextId is zero, which has no text and loads as an empty string.
    EXPECT_EQ(LoadText(TextId{}), "");
}

}  // namespace
}  // namespace vm
