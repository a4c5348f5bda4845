// How the filter lists of a job are edited without windows: the same-name
// rule of new filters, per-directory records, list names, pruning of stale
// records and the info panel.

#include "presentation/filters/filter_list_rules.h"

#include <gtest/gtest.h>

#include "job/directory_list.h"

namespace vm {
namespace {

// Gives each filter the file-name option and a pattern, so that it is a complete filter. The guid
// defaults to empty, which lets StoreNewFilter assign one.
CFileFilter Named(const std::string& name, const std::string& guid = {}) {
    CFileFilter filter;
    filter.name = name;
    filter.guid = guid;
    filter.options = CFileFilter::kFileNames;
    filter.SetFileNames("*.txt");
    return filter;
}

// Storing a new filter under an existing name keeps that filter's guid and replaces its content,
// so the map still holds one entry. A new name gets a fresh guid.
TEST(FilterListRulesTest, NewFilterWithAnExistingNameReplacesItUnderItsGuid) {
    CFileFilterMap filters;
    filters.AddOrReplace(Named("Images", "{G1}"));
    CFileFilter replacement = Named("Images");
    replacement.SetFileNames("*.png|*.jpg");
    EXPECT_EQ(FilterListRules::StoreNewFilter(filters, replacement), "{G1}");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters.GetByGuid("{G1}")->GetFileNames(), "*.png|*.jpg");

    const std::string fresh = FilterListRules::StoreNewFilter(filters, Named("Texts"));
    EXPECT_NE(fresh, "{G1}");
    // 38 characters is the braced GUID text: 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(fresh.size(), 38u);
    EXPECT_EQ(filters.size(), 2u);
    EXPECT_EQ(*filters.GuidOfName("Texts"), fresh);
}

// Choice 2 (own lists) keeps an existing record and its lists. Choice 1 (job default) keeps a
// record but resets it to kJobDefault with empty lists. Choice 0 removes the record altogether.
TEST(FilterListRulesTest, DirectoryChoiceStoresRecordsButNeverSameAsParent) {
    CDirFilterMap records;
    const std::string dir = "/data/photos/";
    FilterListRules::StoreDirectoryChoice(records, dir, 2);
    records.Find(dir)->IncludeFilters.Insert("{G1}", false);
    // Choosing own lists again keeps them.
    FilterListRules::StoreDirectoryChoice(records, dir, 2);
    EXPECT_EQ(records.Find(dir)->IncludeFilters.size(), 1u);
    // The job default has empty lists.
    FilterListRules::StoreDirectoryChoice(records, dir, 1);
    ASSERT_NE(records.Find(dir), nullptr);
    EXPECT_EQ(records.Find(dir)->FilterSelect, DIRFILTER::kJobDefault);
    EXPECT_TRUE(records.Find(dir)->IncludeFilters.empty());
    FilterListRules::StoreDirectoryChoice(records, dir, 0);
    EXPECT_EQ(records.Find(dir), nullptr);
    EXPECT_EQ(records.size(), 0u);
}

// FilterNames returns names sorted by name and skips guids with no filter. With the last argument
// false it leaves the list alone; with true it also erases those missing guids from the list.
TEST(FilterListRulesTest, MissingGuidsLeaveDefaultListsButStayHiddenInDirectoryLists) {
    CFileFilterMap filters;
    filters.AddOrReplace(Named("b", "{B}"));
    filters.AddOrReplace(Named("a", "{A}"));
    CSortedStringArray list;
    for (const char* guid : {"{A}", "{B}", "{GONE}"})
        list.Insert(guid, false);
    CSortedStringArray kept = list;
    EXPECT_EQ(FilterListRules::FilterNames(kept, filters, false),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(FilterListRules::FilterNames(list, filters, true),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_LT(list.Find("{GONE}"), 0);

    // RemoveByName looks the name up in the filter map and erases its guid. It returns false once
    // that guid is no longer in the list.
    EXPECT_TRUE(FilterListRules::RemoveByName(list, filters, "b"));
    EXPECT_FALSE(FilterListRules::RemoveByName(list, filters, "b"));
    EXPECT_EQ(list.size(), 1u);
}

// Only /data/photos/ is included. Records for that directory and its parent /data/ survive, while
// the unrelated /other/ is removed. The returned vector still names every directory that had a
// record, including /other/.
TEST(FilterListRulesTest, RecordsOfUnselectedDirectoriesArePruned) {
    CDirectoryList directories;
    directories.AddInclude("/data/photos/");
    CDirFilterMap records;
    for (const char* dir : {"/data/", "/data/photos/", "/data/photos/raw/", "/other/"})
        FilterListRules::StoreDirectoryChoice(records, dir, 1);
    const std::vector<std::string> listed =
        FilterListRules::PruneDirectoryRecords(records, directories);
    EXPECT_EQ(listed, (std::vector<std::string>{"/data/", "/data/photos/", "/data/photos/raw/",
                                                "/other/"}));
    EXPECT_NE(records.Find("/data/"), nullptr);
    EXPECT_NE(records.Find("/data/photos/"), nullptr);
    EXPECT_EQ(records.Find("/other/"), nullptr);
}

// A null filter gives a dash in every slot. Slots for options that are off also show a dash.
TEST(FilterListRulesTest, InfoPanelShowsDashesForOptionsThatAreOff) {
    for (const std::string& text : FilterListRules::InfoTexts(nullptr))
        EXPECT_EQ(text, "-");

    CFileFilter filter = Named("Big");
    filter.options = CFileFilter::kFileNames | CFileFilter::kMinAge | CFileFilter::kMinSize |
                     CFileFilter::kAttributes;
    filter.minAge = CDateTimeSpan(5400);
    filter.minSize = 2097152;
    filter.attributes = kFileAttributeSystem | kFileAttributeArchive | kFileAttributeReadOnly;
    const FilterInfoTexts texts = FilterListRules::InfoTexts(&filter);
    EXPECT_EQ(texts[0], "Big");
    EXPECT_EQ(texts[1], "*.txt");
    EXPECT_EQ(texts[2], "-");
    EXPECT_EQ(texts[3], "-");
    // 5400 seconds are shown as 90 minutes, the largest exact unit, while the size is shown in
    // plain bytes.
    EXPECT_EQ(texts[4], "90 minutes");
    EXPECT_EQ(texts[5], "-");
    EXPECT_EQ(texts[6], "2097152");
    EXPECT_EQ(texts[7], "-");
    // Attributes show as letters in a fixed order, whatever order the flags were combined in.
    EXPECT_EQ(texts[8], "ARS");
}

}  // namespace
}  // namespace vm
