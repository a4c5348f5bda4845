/*
 * Tests how CFilterSelection decides whether a file is backed up and which filter lists apply to a
 * directory. IsSelected takes an include list and an exclude list of filter GUIDs, which it
 * resolves through a CFileFilterMap. ForTopDirectory takes the lists for a backup root from the
 * nearest DIRFILTER record found walking up from that root. ForSubDirectory takes them from the
 * directory's own record or from the lists handed down by its parent. Lists come back as pointers
 * into the record map or to the default lists, so the tests compare addresses, not contents.
 */
#include "job/filter_selection.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vm {
namespace {

// Builds a GUID list in the sorted container that the selection code reads. An empty initializer
// gives an empty list, which the first test shows admits every file.
CSortedStringArray Guids(std::initializer_list<const char*> guids) {
    CSortedStringArray list;
    for (const char* g : guids)
        list.Insert(g, false);
    return list;
}

// Builds a DIRFILTER record. FilterSelect chooses whether the record's own lists, the job defaults
// or the parent's lists apply.
DIRFILTER Record(std::int32_t select, std::initializer_list<const char*> include = {},
                 std::initializer_list<const char*> exclude = {}) {
    DIRFILTER record;
    record.FilterSelect = select;
    record.IncludeFilters = Guids(include);
    record.ExcludeFilters = Guids(exclude);
    return record;
}

// Each test starts with name filters for .txt, .doc and .tmp under the GUIDs {TXT}, {DOC} and
// {TMP}. a.bin matches none of them.
class FilterSelectionTest : public ::testing::Test {
protected:
    FilterSelectionTest() {
        AddNameFilter("{TXT}", "*.txt");
        AddNameFilter("{DOC}", "*.doc");
        AddNameFilter("{TMP}", "*.tmp");
    }

    void AddNameFilter(const char* guid, const char* pattern) {
        CFileFilter f;
        f.guid = guid;
        f.name = pattern;
        f.options = CFileFilter::kFileNames;
        f.SetFileNames(pattern);
        filters.AddOrReplace(f);
    }

    // Which of a.txt, a.doc, a.tmp, a.bin pass the lists, as a text.
    std::string Selected(const CSortedStringArray& include, const CSortedStringArray& exclude) {
        // IsSelected uses only the lists passed in. defaultInclude and defaultExclude matter only
        // through the directory lookups, so they do not affect this result.
        CFilterSelection selection(filters, dirFilters, defaultInclude, defaultExclude);
        std::string out;
        for (const char* name : {"a.txt", "a.doc", "a.tmp", "a.bin"}) {
            if (selection.IsSelected({&include, &exclude}, name, CDateTime(), 0, 0)) {
                if (!out.empty())
                    out += ' ';
                out += name;
            }
        }
        return out;
    }

    CFileFilterMap filters;
    CDirFilterMap dirFilters;
    // Job defaults: include .txt files and exclude .tmp files. The directory tests expect these
    // exact objects back whenever no record decides.
    CSortedStringArray defaultInclude = Guids({"{TXT}"});
    CSortedStringArray defaultExclude = Guids({"{TMP}"});
};

// An empty include list admits every file. A file named on both sides, like a.tmp in the last
// case, is dropped, so exclusion beats inclusion.
TEST_F(FilterSelectionTest, IncludeNeedsOneMatchAndExcludeNeedsNone) {
    EXPECT_EQ(Selected(Guids({}), Guids({})), "a.txt a.doc a.tmp a.bin");
    EXPECT_EQ(Selected(Guids({"{TXT}", "{DOC}"}), Guids({})), "a.txt a.doc");
    EXPECT_EQ(Selected(Guids({}), Guids({"{TMP}", "{DOC}"})), "a.txt a.bin");
    EXPECT_EQ(Selected(Guids({"{TXT}", "{TMP}"}), Guids({"{TMP}"})), "a.txt");
}

// A GUID with no filter behind it counts as absent from its list. In an exclude list it removes
// nothing. An include list holding only such GUIDs behaves as empty and admits every file rather
// than none.
TEST_F(FilterSelectionTest, DeletedFilterNeverEmptiesTheBackupSet) {
    filters.AddOrReplace([] {
        CFileFilter gone;  // no option set: would match every file
        gone.guid = "{GONE}";
        return gone;
    }());
    // Removed before use, so only the GUID remains in the lists below.
    filters.RemoveByGuid("{GONE}");

    // Through an exclude list it excludes nothing.
    EXPECT_EQ(Selected(Guids({}), Guids({"{GONE}"})), "a.txt a.doc a.tmp a.bin");
    EXPECT_EQ(Selected(Guids({}), Guids({"{GONE}", "{TMP}"})), "a.txt a.doc a.bin");
    // Through an include list it admits nothing; alone it leaves the list empty.
    EXPECT_EQ(Selected(Guids({"{GONE}"}), Guids({})), "a.txt a.doc a.tmp a.bin");
    EXPECT_EQ(Selected(Guids({"{GONE}", "{DOC}"}), Guids({})), "a.doc");
    EXPECT_EQ(Selected(Guids({"{GONE}"}), Guids({"{GONE}"})), "a.txt a.doc a.tmp a.bin");
}

// With a 30-day minimum age, a file written on 1 March is exactly 30 days old at noon on 31 March
// and passes, so an age equal to the minimum counts. Moving the injected time earlier makes the
// file younger than the minimum, and it fails.
TEST_F(FilterSelectionTest, AgeTestsCountFromTheInjectedTime) {
    CFileFilter old;
    old.guid = "{OLD}";
    old.options = CFileFilter::kMinAge;
    old.minAge = CDateTimeSpan(30, 0, 0, 0);
    filters.AddOrReplace(old);
    const CSortedStringArray include = Guids({"{OLD}"});
    const CSortedStringArray none;

    CFilterSelection selection(filters, dirFilters, defaultInclude, defaultExclude);
    CDateTime now, written;
    now.FromText("2024 03 31 12 00 00");
    written.FromText("2024 03 01 12 00 00");
    selection.SetNow(now);
    EXPECT_TRUE(selection.IsSelected({&include, &none}, "a", written, 0, 0));
    selection.SetNow(now.Subtract(CDateTimeSpan(1)));
    EXPECT_FALSE(selection.IsSelected({&include, &none}, "a", written, 0, 0));
}

// One table row: the backup root passed to ForTopDirectory and the record key whose lists must
// come back.
struct TopCase {
    const char* label;
    const char* top;
    const char* expect;  // "default" or the directory whose own lists apply
};

class FilterSelectionTop : public FilterSelectionTest,
                           public ::testing::WithParamInterface<TopCase> {};

// The search stops at the first record found walking up. So a nearer default or same-as-parent
// record hides the own lists of /data/. At a backup root, same-as-parent has no parent lists to
// take and falls back to the defaults.
TEST_P(FilterSelectionTop, NearestRecordOfDirectoryOrParentDecides) {
    dirFilters.Set("/data/", Record(DIRFILTER::kOwnLists, {"{DOC}"}));
    dirFilters.Set("/data/default/", Record(DIRFILTER::kJobDefault));
    dirFilters.Set("/data/parent/", Record(DIRFILTER::kSameAsParent));
    dirFilters.Set("/data/default/own/", Record(DIRFILTER::kOwnLists, {}, {"{TXT}"}));
    dirFilters.Set("/srv/", Record(DIRFILTER::kOwnLists, {"{TMP}"}));
    const CFilterSelection selection(filters, dirFilters, defaultInclude, defaultExclude,
                                     PathStyle::Posix());

    const TopCase& c = GetParam();
    const FilterLists lists = selection.ForTopDirectory(c.top);
    const std::string expect = c.expect;
    if (expect == "default") {
        EXPECT_EQ(lists.Include, &defaultInclude) << c.label;
        EXPECT_EQ(lists.Exclude, &defaultExclude) << c.label;
    } else {
        const DIRFILTER* record = dirFilters.Find(expect);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(lists.Include, &record->IncludeFilters) << c.label;
        EXPECT_EQ(lists.Exclude, &record->ExcludeFilters) << c.label;
    }
}

// Keys compare case-sensitively, and parents are taken only at separators. So /Data/a/ and /srvx/
// find no record and get the defaults.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterSelectionTop,
    ::testing::Values(
        TopCase{"own record", "/data/", "/data/"},
        TopCase{"parent's record", "/data/a/b/", "/data/"},
        TopCase{"nearer default record wins", "/data/default/x/", "default"},
        TopCase{"same-as-parent at the top gives the default", "/data/parent/x/", "default"},
        TopCase{"own lists below a default record", "/data/default/own/x/", "/data/default/own/"},
        TopCase{"keys compare case-sensitively", "/Data/a/", "default"},
        TopCase{"no record anywhere", "/home/user/", "default"},
        TopCase{"prefix that is no parent", "/srvx/", "default"}));

TEST_F(FilterSelectionTest, TopDirectoryWalksWindowsParents) {
    dirFilters.Set("C:\\Data\\", Record(DIRFILTER::kOwnLists, {"{DOC}"}));
    dirFilters.Set("D:\\", Record(DIRFILTER::kOwnLists, {"{TMP}"}));
    const CFilterSelection selection(filters, dirFilters, defaultInclude, defaultExclude,
                                     PathStyle::Windows());
    EXPECT_EQ(selection.ForTopDirectory("C:\\Data\\Sub\\Deep\\").Include,
              &dirFilters.Find("C:\\Data\\")->IncludeFilters);
    EXPECT_EQ(selection.ForTopDirectory("D:\\Any\\").Include,
              &dirFilters.Find("D:\\")->IncludeFilters);
    EXPECT_EQ(selection.ForTopDirectory("C:\\Other\\").Include, &defaultInclude);
}

// ForSubDirectory does not walk up; only a record for the directory itself counts. A default
// record gives the job defaults and a same-as-parent record gives the parent's lists, even though
// both records hold an include list of their own.
TEST_F(FilterSelectionTest, SubDirectoryTakesItsRecordOrInheritsTheParentLists) {
    dirFilters.Set("/d/own/", Record(DIRFILTER::kOwnLists, {"{DOC}"}));
    dirFilters.Set("/d/default/", Record(DIRFILTER::kJobDefault, {"{DOC}"}));
    dirFilters.Set("/d/same/", Record(DIRFILTER::kSameAsParent, {"{DOC}"}));
    const CFilterSelection selection(filters, dirFilters, defaultInclude, defaultExclude,
                                     PathStyle::Posix());
    const CSortedStringArray parentInclude = Guids({"{TMP}"});
    const CSortedStringArray parentExclude;
    const FilterLists parent{&parentInclude, &parentExclude};

    EXPECT_EQ(selection.ForSubDirectory("/d/own/", parent).Include,
              &dirFilters.Find("/d/own/")->IncludeFilters);
    EXPECT_EQ(selection.ForSubDirectory("/d/default/", parent).Include, &defaultInclude);
    EXPECT_EQ(selection.ForSubDirectory("/d/same/", parent).Include, &parentInclude);
    EXPECT_EQ(selection.ForSubDirectory("/d/none/", parent).Include, &parentInclude);
    // Only the directory's own record counts, not one of its parent.
    EXPECT_EQ(selection.ForSubDirectory("/d/own/sub/", parent).Include, &parentInclude);
}

// DirFilterMapsEqual compares both keys and record contents. A copy is equal, but changing {B} to
// {b} breaks equality. So does swapping /y/ for /Y/ with an identical record, since keys compare
// case-sensitively.
TEST(DirFilter, MapsAreEqualWithTheSameRecordsUnderTheSameDirectories) {
    CDirFilterMap a;
    a.Set("/x/", Record(DIRFILTER::kOwnLists, {"{A}"}, {"{B}"}));
    a.Set("/y/", Record(DIRFILTER::kJobDefault));
    CDirFilterMap b = a;
    EXPECT_TRUE(DirFilterMapsEqual(a, b));

    b.Find("/x/")->ExcludeFilters = Guids({"{b}"});
    EXPECT_FALSE(DirFilterMapsEqual(a, b));  // GUID lists compare exactly

    b = a;
    b.Remove("/y/");
    EXPECT_FALSE(DirFilterMapsEqual(a, b));
    b.Set("/Y/", Record(DIRFILTER::kJobDefault));
    EXPECT_FALSE(DirFilterMapsEqual(a, b));
}

}  // namespace
}  // namespace vm
