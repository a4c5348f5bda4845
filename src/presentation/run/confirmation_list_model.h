#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_array.h"

namespace vm {

// The rules of the confirmation list, without widgets: which entries of a
// copy or delete list are checked, in which order they show, what the
// counters and the title say, how the countdown ends and what "continue"
// makes of the list. Rows are display positions; each row stands for an
// index into the list, which the model never changes.
class CConfirmationListModel {
public:
    enum Mode { kBackup = 0, kCleanup = 1 };
    enum Column { kPathColumn = 0, kSizeColumn = 1, kTimeColumn = 2, kColumnCount = 3 };
    // Auto-continue actions.
    enum Action { kActionCancel = 0, kActionSkip = 1, kActionContinue = 2 };

    // `seconds` > 0 starts a countdown that ends with `action`. All entries
    // start checked, sorted by path ascending.
    CConfirmationListModel(const CFileArray& list, int mode, int seconds, int action);

    const CFileArray& List() const { return list_; }
    int Mode() const { return mode_; }

    // --- Rows -----------------------------------------------------------
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The list index the row stands for.
    std::ptrdiff_t IndexAt(int row) const { return rows_[static_cast<size_t>(row)]; }
    const ENTRY& EntryAt(int row) const { return list_[IndexAt(row)]; }
    bool IsChecked(int row) const { return checked_[static_cast<size_t>(IndexAt(row))] != 0; }
    // Checks or unchecks a row and adjusts the checked counters; false when
    // the row already was so.
    bool SetChecked(int row, bool checked);

    // --- Counters -------------------------------------------------------
    int TotalCount() const { return RowCount(); }
    std::int64_t TotalBytes() const { return totalBytes_; }
    int CheckedCount() const { return checkedCount_; }
    std::int64_t CheckedBytes() const { return checkedBytes_; }
    // "%d (%.1f MiB)" of a count and a number of bytes.
    static std::string CountText(int count, std::int64_t bytes);
    std::string FilesText() const { return CountText(TotalCount(), totalBytes_); }
    std::string CheckedText() const { return CountText(checkedCount_, checkedBytes_); }

    // --- Texts by mode, action and countdown ----------------------------
    // The window title: with a running countdown the text that says what
    // happens when, with the hours, minutes and seconds left.
    std::string Title() const;
    std::string ExplanationText() const;
    std::string ContinueText() const;
    std::string SkipText() const;

    // --- Countdown ------------------------------------------------------
    bool CountingDown() const { return secondsLeft_ > 0; }
    int SecondsLeft() const { return secondsLeft_; }
    // The answer the countdown ends with: 1115 continue, 1118 skip, else
    // 1116 cancel all.
    int CountdownAnswer() const;
    // One second has passed: returns the answer when the countdown has run
    // out, else 0 (also when no countdown runs).
    int Tick();
    // Stops the countdown for good; the title loses its timer text.
    void StopCountdown() { secondsLeft_ = 0; }

    // --- Selection rules of the context menu ----------------------------
    // The directory of a row's entry (Root + Directory); every row whose
    // path begins with it (case-sensitive) belongs to it.
    std::string DirectoryOf(int row) const;
    std::vector<int> RowsInDirectory(std::string_view directory) const;
    // The extension (without its dot) of a row's file entry; empty for a
    // directory or a file without extension, which offer no type choice.
    std::string FileTypeOf(int row) const;
    // Rows whose path ends in "." + extension, compared case-insensitively.
    std::vector<int> RowsOfType(std::string_view extension) const;
    static bool EndsWithNoCase(std::string_view path, std::string_view suffix);

    // --- Sorting --------------------------------------------------------
    // ±(column + 1); negative when descending.
    int SortState() const { return sortState_; }
    int SortColumn() const { return (sortState_ < 0 ? -sortState_ : sortState_) - 1; }
    bool SortAscending() const { return sortState_ > 0; }
    // A click on a column header: the sorted column reverses, another
    // column starts ascending.
    void SortByColumn(int column);
    // Sorts by a sort state.
    void Sort(int sortState);

    // --- Continue -------------------------------------------------------
    // The checked entries as the new list; the unchecked ones are added to
    // `removed` when there is one.
    void Confirm(CFileArray& list, CFileArray* removed) const;

private:
    const CFileArray& list_;
    int mode_;
    int action_;
    int secondsLeft_;
    std::vector<std::int32_t> rows_;  // list indices in display order
    std::vector<char> checked_;       // by list index
    // The paths folded to lower case, by list index; made at the first sort
    // by path.
    std::vector<std::string> foldedPaths_;
    std::int64_t totalBytes_ = 0;
    int checkedCount_ = 0;
    std::int64_t checkedBytes_ = 0;
    int sortState_ = 0;
};

}  // namespace vm
