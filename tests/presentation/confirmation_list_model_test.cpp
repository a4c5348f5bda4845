/*
 * Tests CConfirmationListModel, which shows a file list for confirmation before a backup or
 * cleanup. It is built from the list, a mode, a countdown in seconds and the action taken when the
 * countdown ends; it sorts rows for display, tracks a check box per entry with counters, builds
 * title and button texts, and counts down one Tick at a time. Rows can be selected by directory or
 * by file type. Confirm writes the checked entries back into a list and hands the unchecked ones
 * to an optional removed list. The helpers build arrays from samples and read rows back by path.
 */
#include "presentation/run/confirmation_list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_state.h"
#include "support/file_array_paths.h"

namespace vm {
namespace {

using Model = CConfirmationListModel;

// One entry of a test list; size defaults to 0 bytes and the time to midnight of the first day.
struct Sample {
    std::string path;
    std::int64_t size = 0;
    int day = 1;  // of January 2024
    int hour = 0;
};

// InsertOrReplace keeps the array in its own path order, whatever order the samples come in, and a
// repeated path would replace its earlier entry.
CFileArray ArrayOf(const std::vector<Sample>& samples, PathStyle style = PathStyle::Posix()) {
    CFileArray array(style);
    for (const Sample& sample : samples) {
        ENTRY entry;
        entry.Path = sample.path;
        entry.Size = sample.size;
        entry.Time.SetDate(2024, 1, sample.day);
        entry.Time.SetTime(sample.hour, 0, 0);
        array.InsertOrReplace(std::move(entry));
    }
    return array;
}

// Reads the paths in display order, that is after the model's sorting.
std::vector<std::string> DisplayedPaths(const Model& model) {
    std::vector<std::string> paths;
    for (int row = 0; row < model.RowCount(); ++row)
        paths.push_back(model.EntryAt(row).Path.Str());
    return paths;
}

// Reads the paths of the given rows in the order the rows are listed.
std::vector<std::string> PathsOfRows(const Model& model, const std::vector<int>& rows) {
    std::vector<std::string> paths;
    for (const int row : rows)
        paths.push_back(model.EntryAt(row).Path.Str());
    return paths;
}

// Rows move with each sort, so a row is looked up by path after the sort that matters; -1 means
// the path is not shown.
int RowOf(const Model& model, const std::string& path) {
    for (int row = 0; row < model.RowCount(); ++row) {
        if (model.EntryAt(row).Path == path)
            return row;
    }
    return -1;
}

// Bytes are shown in MiB with one decimal: 1572864 / 1048576 = 1.5, 52428 gives about 0.05 and
// shows as 0.0, and 5 GiB shows as 5120.0, past the range of 32 bits.
TEST(ConfirmationListModelTest, CountTextShowsCountAndMebibytes) {
    EXPECT_EQ(Model::CountText(0, 0), "0 (0.0 MiB)");
    EXPECT_EQ(Model::CountText(3, 1572864), "3 (1.5 MiB)");
    EXPECT_EQ(Model::CountText(1, 52428), "1 (0.0 MiB)");
    EXPECT_EQ(Model::CountText(12345, 5LL * 1024 * 1048576), "12345 (5120.0 MiB)");
}

// With no entries the counters stay at zero and sorting, selecting and confirming change nothing.
TEST(ConfirmationListModelTest, EmptyListCountsNothingAndIgnoresOperations) {
    const CFileArray empty(PathStyle::Posix());
    Model model(empty, Model::kBackup, 0, Model::kActionContinue);
    EXPECT_EQ(model.FilesText(), "0 (0.0 MiB)");
    EXPECT_EQ(model.CheckedText(), "0 (0.0 MiB)");
    model.SortByColumn(Model::kSizeColumn);
    EXPECT_TRUE(model.RowsOfType("txt").empty());
    CFileArray list(PathStyle::Posix());
    CFileArray removed(PathStyle::Posix());
    model.Confirm(list, &removed);
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(removed.Empty());
}

// One title case: mode, seconds left, action at the end, and the expected title.
struct TitleCase {
    int mode;
    int seconds;
    int action;
    const char* title;
};

class ConfirmationTitleTest : public ::testing::TestWithParam<TitleCase> {};

// The mode names the title; only a positive countdown adds the suffix, with the time as hh:mm:ss,
// so 3725 seconds reads 01:02:05.
TEST_P(ConfirmationTitleTest, TitleSaysWhatHappensWhen) {
    const TitleCase& c = GetParam();
    const CFileArray list(PathStyle::Posix());
    const Model model(list, c.mode, c.seconds, c.action);
    EXPECT_EQ(model.Title(), c.title);
}

// Cancelling names the whole backup run even in cleanup mode, while continuing and skipping name
// the mode itself.
INSTANTIATE_TEST_SUITE_P(
    Titles, ConfirmationTitleTest,
    ::testing::Values(TitleCase{Model::kCleanup, 0, Model::kActionContinue, "Cleanup Confirmation"},
                      TitleCase{Model::kBackup, -5, Model::kActionSkip, "Backup Confirmation"},
                      TitleCase{Model::kCleanup, 3725, Model::kActionContinue,
                                "Cleanup Confirmation - cleanup will continue in 01:02:05"},
                      TitleCase{Model::kCleanup, 59, Model::kActionSkip,
                                "Cleanup Confirmation - cleanup will be skipped in 00:00:59"},
                      TitleCase{Model::kCleanup, 60, Model::kActionCancel,
                                "Cleanup Confirmation - backup run will be cancelled in 00:01:00"},
                      TitleCase{Model::kBackup, 10, Model::kActionContinue,
                                "Backup Confirmation - backup will continue in 00:00:10"},
                      TitleCase{Model::kBackup, 36000, Model::kActionSkip,
                                "Backup Confirmation - backup will be skipped in 10:00:00"},
                      // An unknown action cancels, like action 0.
                      TitleCase{Model::kBackup, 1, 7,
                                "Backup Confirmation - backup run will be cancelled in 00:00:01"}));

// Button texts name the mode, and the explanation speaks of deleting for cleanup and copying for
// backup.
TEST(ConfirmationListModelTest, ButtonAndExplanationTextsFollowTheMode) {
    const CFileArray list(PathStyle::Posix());
    const Model cleanup(list, Model::kCleanup, 0, 0);
    const Model backup(list, Model::kBackup, 0, 0);
    EXPECT_EQ(cleanup.ContinueText(), "Continue Cleanup");
    EXPECT_EQ(cleanup.SkipText(), "Skip Cleanup");
    EXPECT_EQ(backup.ContinueText(), "Continue Backup");
    EXPECT_EQ(backup.SkipText(), "Skip Backup");
    EXPECT_NE(cleanup.ExplanationText().find("deleted"), std::string::npos);
    EXPECT_NE(backup.ExplanationText().find("copied"), std::string::npos);
}

// The action set when the model is built and the answer Tick returns when the countdown runs out.
struct CountdownCase {
    int action;
    int answer;
};

class ConfirmationCountdownTest : public ::testing::TestWithParam<CountdownCase> {};

// With 3 seconds, the first two ticks return 0 and leave 1 second, which the title shows; the
// third returns the answer of the action and stops the countdown.
TEST_P(ConfirmationCountdownTest, EndsWithTheAnswerOfTheAction) {
    const CFileArray list(PathStyle::Posix());
    Model model(list, Model::kBackup, 3, GetParam().action);
    EXPECT_TRUE(model.CountingDown());
    EXPECT_EQ(model.Tick(), 0);
    EXPECT_EQ(model.Tick(), 0);
    EXPECT_EQ(model.SecondsLeft(), 1);
    EXPECT_NE(model.Title().find("00:00:01"), std::string::npos);
    EXPECT_EQ(model.Tick(), GetParam().answer);
    EXPECT_FALSE(model.CountingDown());
    // A countdown that ran out ends once.
    EXPECT_EQ(model.Tick(), 0);
}

// An unknown action such as -1 ends in cancelling everything.
INSTANTIATE_TEST_SUITE_P(Actions, ConfirmationCountdownTest,
                         ::testing::Values(CountdownCase{Model::kActionContinue, kAnswerContinue},
                                           CountdownCase{Model::kActionSkip, kAnswerSkip},
                                           CountdownCase{Model::kActionCancel, kAnswerCancelAll},
                                           CountdownCase{-1, kAnswerCancelAll}));

// After StopCountdown the title loses its suffix and Tick keeps returning 0.
TEST(ConfirmationListModelTest, StoppedCountdownNeverEndsTheList) {
    const CFileArray list(PathStyle::Posix());
    Model model(list, Model::kCleanup, 2, Model::kActionContinue);
    model.StopCountdown();
    EXPECT_EQ(model.Title(), "Cleanup Confirmation");
    EXPECT_EQ(model.Tick(), 0);
    EXPECT_EQ(model.Tick(), 0);
    EXPECT_EQ(model.Title(), "Cleanup Confirmation");
}

// SetChecked returns whether the state changed, so unchecking twice reports false the second time;
// 524288 + 100 = 524388 bytes remain checked and show as 0.5 MiB, while the total stays unchanged.
TEST(ConfirmationListModelTest, CheckedCountersFollowTheCheckBoxes) {
    const CFileArray list = ArrayOf({{"/s/a", 1048576}, {"/s/b", 524288}, {"/s/c", 100}});
    Model model(list, Model::kBackup, 0, 0);
    EXPECT_EQ(model.FilesText(), "3 (1.5 MiB)");
    EXPECT_EQ(model.CheckedText(), "3 (1.5 MiB)");
    EXPECT_TRUE(model.SetChecked(RowOf(model, "/s/a"), false));
    EXPECT_FALSE(model.SetChecked(RowOf(model, "/s/a"), false));
    EXPECT_EQ(model.CheckedCount(), 2);
    EXPECT_EQ(model.CheckedBytes(), 524388);
    EXPECT_EQ(model.CheckedText(), "2 (0.5 MiB)");
    EXPECT_EQ(model.FilesText(), "3 (1.5 MiB)");
    EXPECT_TRUE(model.SetChecked(RowOf(model, "/s/a"), true));
    EXPECT_EQ(model.CheckedText(), "3 (1.5 MiB)");
}

// The directory is the path up to its last separator, and rows are chosen by a byte-wise prefix
// test on it, so "/t/ab/z" and "/t/A/q" are left out while the directory entry "/t/a/" itself is
// included; rows come in display order.
TEST(ConfirmationListModelTest, DirectorySelectionIsACaseSensitivePrefixOfRootAndDirectory) {
    const CFileArray list =
        ArrayOf({{"/t/a/x.txt"}, {"/t/a/b/y"}, {"/t/ab/z"}, {"/t/A/q"}, {"/t/a/"}, {"/t/c"}});
    const Model model(list, Model::kCleanup, 0, 0);
    const std::string directory = model.DirectoryOf(RowOf(model, "/t/a/x.txt"));
    EXPECT_EQ(directory, "/t/a/");
    EXPECT_EQ(PathsOfRows(model, model.RowsInDirectory(directory)),
              (std::vector<std::string>{"/t/a/", "/t/a/b/y", "/t/a/x.txt"}));
    // A file at the top selects the whole top directory.
    EXPECT_EQ(model.RowsInDirectory(model.DirectoryOf(RowOf(model, "/t/c"))).size(), 6U);
}

// With Windows paths the directory ends in a backslash, and the lower-case "d:\\data\\y" is not
// selected.
TEST(ConfirmationListModelTest, WindowsDirectoryIsRootAndDirectory) {
    const CFileArray list = ArrayOf(
        {{"D:\\Data\\report.txt"}, {"D:\\Data\\Sub\\x"}, {"d:\\data\\y"}}, PathStyle::Windows());
    const Model model(list, Model::kCleanup, 0, 0);
    const std::string directory = model.DirectoryOf(RowOf(model, "D:\\Data\\report.txt"));
    EXPECT_EQ(directory, "D:\\Data\\");
    // The prefix test is case-sensitive even where paths are not.
    EXPECT_EQ(PathsOfRows(model, model.RowsInDirectory(directory)),
              (std::vector<std::string>{"D:\\Data\\report.txt", "D:\\Data\\Sub\\x"}));
}

// A path and the file type offered for it, empty where none is offered.
struct TypeCase {
    const char* path;
    const char* type;  // offered for this entry
};

class ConfirmationFileTypeTest : public ::testing::TestWithParam<TypeCase> {};

// The type is the text after the last dot of the last name, with its case kept.
TEST_P(ConfirmationFileTypeTest, FileTypeIsOfferedForFilesWithAnExtension) {
    const CFileArray list = ArrayOf({{GetParam().path}});
    const Model model(list, Model::kBackup, 0, 0);
    EXPECT_EQ(model.FileTypeOf(0), GetParam().type);
}

// A dot in a directory name or a path ending in a separator gives no type, and of "tar.GZ" only
// "GZ" counts.
INSTANTIATE_TEST_SUITE_P(Types, ConfirmationFileTypeTest,
                         ::testing::Values(TypeCase{"/d/report.txt", "txt"},
                                           TypeCase{"/d/archive.tar.GZ", "GZ"},
                                           TypeCase{"/d/historytxt", ""}, TypeCase{"/d/dir.d/", ""},
                                           TypeCase{"/d.x/file", ""}));

// A row matches when its path ends in a dot and the type without case; "/d/.txt" matches, while
// "historytxt", "notes.txt.bak" and a bare "txt" do not.
TEST(ConfirmationListModelTest, FileTypeSelectsPathsEndingInDotExtensionWithoutCase) {
    const CFileArray list = ArrayOf({{"/d/report.txt"},
                                     {"/d/a.TXT"},
                                     {"/d/sub/x.Txt"},
                                     {"/d/historytxt"},
                                     {"/d/notes.txt.bak"},
                                     {"/d/.txt"},
                                     {"/d/txt"}});
    const Model model(list, Model::kBackup, 0, 0);
    const std::string type = model.FileTypeOf(RowOf(model, "/d/report.txt"));
    EXPECT_EQ(PathsOfRows(model, model.RowsOfType(type)),
              (std::vector<std::string>{"/d/.txt", "/d/a.TXT", "/d/report.txt", "/d/sub/x.Txt"}));
}

// Folding covers non-ASCII letters, but a letter without its accent is a different letter, and a
// text shorter than the suffix never matches.
TEST(ConfirmationListModelTest, EndsWithNoCaseFoldsBeyondAscii) {
    EXPECT_TRUE(Model::EndsWithNoCase("/d/Übung.ÖL", ".öl"));
    EXPECT_TRUE(Model::EndsWithNoCase("/d/x.txt", ".TXT"));
    EXPECT_FALSE(Model::EndsWithNoCase("/d/x.txt", ".txtx"));
    EXPECT_FALSE(Model::EndsWithNoCase("txt", ".txt"));
    EXPECT_FALSE(Model::EndsWithNoCase("/d/x.ol", ".öl"));
}

// Sort state 1 is ascending by path without case, so "/d/b" comes before "/d/B2" and "/d/C" comes
// after both.
TEST(ConfirmationListModelTest, SortsByPathWithoutCaseFirst) {
    // The list itself is in byte order (upper case first).
    const CFileArray list = ArrayOf({{"/d/b"}, {"/d/C"}, {"/d/a"}, {"/d/B2"}});
    const Model model(list, Model::kBackup, 0, 0);
    EXPECT_EQ(model.SortState(), 1);
    EXPECT_EQ(DisplayedPaths(model), (std::vector<std::string>{"/d/a", "/d/b", "/d/B2", "/d/C"}));
}

// One header click and the sort state and display order expected after it.
struct SortStep {
    int column;  // header clicked
    int sortState;
    std::vector<std::string> order;
};

// The state is the column's number, positive ascending and negative descending; a click on the
// sorted column flips the sign, a click on another starts ascending.
TEST(ConfirmationListModelTest, HeaderClicksSortAndReverse) {
    const CFileArray list = ArrayOf({{"/d/small", 10, 3, 12},
                                     {"/d/big", 3000, 1, 0},
                                     {"/d/Medium", 200, 3, 8},
                                     {"/d/same-size", 200, 2, 0}});
    Model model(list, Model::kBackup, 0, 0);
    // Medium and same-size both have 200 bytes and stay in path order in both directions, so ties
    // are broken by path, not reversed with it.
    const std::vector<SortStep> steps = {
        {Model::kSizeColumn, 2, {"/d/small", "/d/Medium", "/d/same-size", "/d/big"}},
        {Model::kSizeColumn, -2, {"/d/big", "/d/Medium", "/d/same-size", "/d/small"}},
        {Model::kSizeColumn, 2, {"/d/small", "/d/Medium", "/d/same-size", "/d/big"}},
        // Day first, then the time of day.
        {Model::kTimeColumn, 3, {"/d/big", "/d/same-size", "/d/Medium", "/d/small"}},
        {Model::kTimeColumn, -3, {"/d/small", "/d/Medium", "/d/same-size", "/d/big"}},
        {Model::kPathColumn, 1, {"/d/big", "/d/Medium", "/d/same-size", "/d/small"}},
        {Model::kPathColumn, -1, {"/d/small", "/d/same-size", "/d/Medium", "/d/big"}},
    };
    for (const SortStep& step : steps) {
        model.SortByColumn(step.column);
        EXPECT_EQ(model.SortState(), step.sortState);
        EXPECT_EQ(DisplayedPaths(model), step.order) << "after a click on " << step.column;
    }
}

// Check states belong to entries, not rows: the unchecked "/d/b" moves to row 0 by size and stays
// unchecked there.
TEST(ConfirmationListModelTest, ChecksStayWithTheirEntriesAcrossSorting) {
    const CFileArray list = ArrayOf({{"/d/a", 3}, {"/d/b", 1}, {"/d/c", 2}});
    Model model(list, Model::kBackup, 0, 0);
    model.SetChecked(RowOf(model, "/d/b"), false);
    model.SortByColumn(Model::kSizeColumn);
    EXPECT_EQ(model.EntryAt(0).Path, "/d/b");
    EXPECT_FALSE(model.IsChecked(0));
    EXPECT_TRUE(model.IsChecked(1));
    EXPECT_TRUE(model.IsChecked(2));
}

// The list gets back the checked entries in its own path order, not in the descending size order
// shown, with their data and lookup intact; the unchecked ones join the earlier removed entry in
// path order.
TEST(ConfirmationListModelTest, ContinueKeepsCheckedAndHandsOverUnchecked) {
    CFileArray list = ArrayOf({{"/t/d/a", 1}, {"/t/d/b", 2}, {"/t/d/c", 3}, {"/t/e", 4}});
    CFileArray removed = ArrayOf({{"/t/earlier"}});
    {
        // The model lives in its own block, so it is gone before the lists are read.
        Model model(list, Model::kCleanup, 0, 0);
        model.SortByColumn(Model::kSizeColumn);
        model.SortByColumn(Model::kSizeColumn);
        model.SetChecked(RowOf(model, "/t/d/b"), false);
        model.SetChecked(RowOf(model, "/t/e"), false);
        model.Confirm(list, &removed);
    }
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/t/d/a", "/t/d/c"}));
    EXPECT_EQ(list[1].Size, 3);
    EXPECT_GE(list.Find("/t/d/c"), 0);
    EXPECT_EQ(Paths(removed), (std::vector<std::string>{"/t/d/b", "/t/e", "/t/earlier"}));
    EXPECT_GE(removed.Find("/t/e"), 0);
}

// Without a removed list, unchecked entries are simply dropped from the list.
TEST(ConfirmationListModelTest, ContinueWithoutRemovedListDropsUnchecked) {
    CFileArray list = ArrayOf({{"/s/a"}, {"/s/b"}});
    {
        Model model(list, Model::kBackup, 0, 0);
        model.SetChecked(RowOf(model, "/s/a"), false);
        model.Confirm(list, nullptr);
    }
    EXPECT_EQ(Paths(list), (std::vector<std::string>{"/s/b"}));
}

}  // namespace
}  // namespace vm
