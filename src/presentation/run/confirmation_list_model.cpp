/*
 * Holds the state behind the confirmation list. It keeps a reference to the file list, which it
 * never changes, and rows_, a permutation mapping display rows to list indices. Check flags and
 * folded paths are kept by list index, so they survive every re-sort, and byte counters are kept
 * beside them. The dialog reads the texts and counters, calls SetChecked, SortByColumn and Tick
 * once a second, and finally Confirm, which builds the new list from the flags. Selection helpers
 * return rows by byte prefix or by case-insensitive suffix.
 */
#include "presentation/run/confirmation_list_model.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/string_table.h"
#include "engine/file_name.h"
#include "engine/run_state.h"
#include "platform/text_convert.h"

namespace vm {
namespace {

// Texts by mode: [0] cleanup, [1] backup.
constexpr TextId kPlainTitle[2] = {TextId::kCleanupConfirmationTitle,
                                   TextId::kBackupConfirmationTitle};
constexpr TextId kContinueTitle[2] = {TextId::kCleanupTitleContinueIn,
                                      TextId::kBackupTitleContinueIn};
constexpr TextId kSkipTitle[2] = {TextId::kCleanupTitleSkipIn, TextId::kBackupTitleSkipIn};
constexpr TextId kCancelTitle[2] = {TextId::kCleanupTitleCancelIn, TextId::kBackupTitleCancelIn};
constexpr TextId kExplanation[2] = {TextId::kCleanupExplanation, TextId::kBackupExplanation};
constexpr TextId kContinueButton[2] = {TextId::kContinueCleanup, TextId::kContinueBackup};
constexpr TextId kSkipButton[2] = {TextId::kSkipCleanup, TextId::kSkipBackup};

constexpr double kBytesPerMiB = 1048576.0;

// Cleanup uses the [0] texts; every other mode, backup included, uses [1].
int TextSet(int mode) {
    return mode == CConfirmationListModel::kCleanup ? 0 : 1;
}

// A path folded to lower case: the byte order of folded UTF-8 texts is the
// user's case-insensitive order. Most paths are ASCII and are folded in
// place; the rest goes through the full case folding.
std::string FoldedPath(std::string_view path) {
    // Bytes are folded one by one until the first non-ASCII byte; the partly folded copy is then
    // dropped and the whole original path goes through ToLowerText.
    std::string folded(path);
    for (char& c : folded) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            return ToLowerText(path);
        if (byte >= 'A' && byte <= 'Z')
            c = static_cast<char>(byte + ('a' - 'A'));
    }
    return folded;
}

// The start of the last `count` code points of a UTF-8 text, or npos when
// it has fewer.
size_t StartOfLastCodePoints(std::string_view text, size_t count) {
    // Example: "aé" is the bytes 61 C3 A9; for count 1 the walk steps to A9, passes back over it
    // as a continuation byte and stops at C3, returning 1.
    size_t pos = text.size();
    while (count > 0) {
        if (pos == 0)
            return std::string_view::npos;
        --pos;
        // Continuation bytes (10xxxxxx) belong to the code point before.
        while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            --pos;
        --count;
    }
    return pos;
}

}  // namespace

CConfirmationListModel::CConfirmationListModel(const CFileArray& list, int mode, int seconds,
                                               int action)
    : list_(list), mode_(mode), action_(action), secondsLeft_(seconds > 0 ? seconds : 0) {
    const auto count = static_cast<size_t>(list.Size());
    rows_.resize(count);
    checked_.assign(count, 1);
    for (size_t i = 0; i < count; ++i) {
        rows_[i] = static_cast<std::int32_t>(i);
        totalBytes_ += list[static_cast<std::ptrdiff_t>(i)].Size;
    }
    checkedCount_ = static_cast<int>(count);
    checkedBytes_ = totalBytes_;
    Sort(kPathColumn + 1);
}

bool CConfirmationListModel::SetChecked(int row, bool checked) {
    // The flag is looked up by list index, so a row's check follows its entry across re-sorts;
    // char rather than bool allows a plain reference.
    char& flag = checked_[static_cast<size_t>(IndexAt(row))];
    if ((flag != 0) == checked)
        return false;
    flag = checked ? 1 : 0;
    const std::int64_t size = EntryAt(row).Size;
    checkedCount_ += checked ? 1 : -1;
    checkedBytes_ += checked ? size : -size;
    return true;
}

std::string CConfirmationListModel::CountText(int count, std::int64_t bytes) {
    // Example: 3 entries totalling 1572864 bytes give "3 (1.5 MiB)".
    return StrPrintf("%d (%.1f MiB)", count, static_cast<double>(bytes) / kBytesPerMiB);
}

std::string CConfirmationListModel::Title() const {
    const int set = TextSet(mode_);
    if (!CountingDown())
        return FormatText(kPlainTitle[set]);
    TextId id = kCancelTitle[set];
    if (action_ == kActionContinue)
        id = kContinueTitle[set];
    else if (action_ == kActionSkip)
        id = kSkipTitle[set];
    // The seconds left are split into hours, minutes and seconds: 3725 gives 1, 2 and 5.
    return FormatText(id, secondsLeft_ / 3600, secondsLeft_ / 60 % 60, secondsLeft_ % 60);
}

std::string CConfirmationListModel::ExplanationText() const {
    return FormatText(kExplanation[TextSet(mode_)]);
}

std::string CConfirmationListModel::ContinueText() const {
    return FormatText(kContinueButton[TextSet(mode_)]);
}

std::string CConfirmationListModel::SkipText() const {
    return FormatText(kSkipButton[TextSet(mode_)]);
}

int CConfirmationListModel::CountdownAnswer() const {
    if (action_ == kActionContinue)
        return kAnswerContinue;
    if (action_ == kActionSkip)
        return kAnswerSkip;
    return kAnswerCancelAll;
}

int CConfirmationListModel::Tick() {
    if (secondsLeft_ <= 0)
        return 0;
    --secondsLeft_;
    // Example: with 2 seconds the first tick leaves 1 and returns 0, and the second leaves 0 and
    // returns the answer; later ticks return 0.
    return secondsLeft_ == 0 ? CountdownAnswer() : 0;
}

std::string CConfirmationListModel::DirectoryOf(int row) const {
    return CFileName(EntryAt(row).Path.Str(), list_.Style()).RootAndDirectory();
}

std::vector<int> CConfirmationListModel::RowsInDirectory(std::string_view directory) const {
    std::vector<int> rows;
    for (int row = 0; row < RowCount(); ++row) {
        // A plain byte prefix test, so entries in deeper subdirectories match too.
        if (EntryAt(row).Path.View().starts_with(directory))
            rows.push_back(row);
    }
    return rows;
}

std::string CConfirmationListModel::FileTypeOf(int row) const {
    const CFileName name(EntryAt(row).Path.Str(), list_.Style());
    return name.IsDirectoryPath() ? std::string() : name.Extension();
}

bool CConfirmationListModel::EndsWithNoCase(std::string_view path, std::string_view suffix) {
    size_t codePoints = 0;
    for (size_t pos = 0; pos < suffix.size(); ++codePoints)
        DecodeUtf8(suffix, pos);
    // The suffix's code-point count is taken from the end of the path; a path with fewer code
    // points cannot end with the suffix.
    const size_t start = StartOfLastCodePoints(path, codePoints);
    if (start == std::string_view::npos)
        return false;
    size_t i = start;
    size_t j = 0;
    while (i < path.size() && j < suffix.size()) {
        // Each side decodes and advances its own position, so code points of different byte
        // lengths still pair up one by one.
        if (FoldLower(DecodeUtf8(path, i)) != FoldLower(DecodeUtf8(suffix, j)))
            return false;
    }
    return i == path.size() && j == suffix.size();
}

std::vector<int> CConfirmationListModel::RowsOfType(std::string_view extension) const {
    std::vector<int> rows;
    // An empty extension gives no rows instead of matching every path that ends in a bare dot.
    if (extension.empty())
        return rows;
    std::string suffix = ".";
    suffix += extension;
    for (int row = 0; row < RowCount(); ++row) {
        if (EndsWithNoCase(EntryAt(row).Path.View(), suffix))
            rows.push_back(row);
    }
    return rows;
}

void CConfirmationListModel::SortByColumn(int column) {
    if (column < 0 || column >= kColumnCount)
        return;
    // Example: from state 1 (path ascending) a click on path gives -1, and a click on size gives
    // 2.
    Sort(SortColumn() == column ? -sortState_ : column + 1);
}

void CConfirmationListModel::Sort(int sortState) {
    const int column = std::abs(sortState) - 1;
    if (column < 0 || column >= kColumnCount)
        return;
    sortState_ = sortState;
    // The folded paths are indexed by list index, which is what the comparator receives from
    // rows_.
    if (column == kPathColumn && foldedPaths_.empty()) {
        // Folded once, the paths compare as plain bytes at every later
        // comparison and sort.
        foldedPaths_.reserve(rows_.size());
        for (const ENTRY& entry : list_)
            foldedPaths_.push_back(FoldedPath(entry.Path.View()));
    }
    const auto compare = [this, column](std::int32_t a, std::int32_t b) {
        const ENTRY& x = list_[a];
        const ENTRY& y = list_[b];
        switch (column) {
            case kSizeColumn:
                return (x.Size > y.Size) - (x.Size < y.Size);
            case kTimeColumn:
                return x.Time.Compare(y.Time);
            default: {
                const int c = foldedPaths_[static_cast<size_t>(a)].compare(
                    foldedPaths_[static_cast<size_t>(b)]);
                return (c > 0) - (c < 0);
            }
        }
    };
    // Equal keys keep the list's own order in both directions.
    const bool ascending = sortState > 0;
    std::sort(rows_.begin(), rows_.end(), [&](std::int32_t a, std::int32_t b) {
        const int c = compare(a, b);
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        // Ties fall back to the list index, so the comparison is a strict total order that
        // std::sort can rely on.
        return a < b;
    });
}

void CConfirmationListModel::Confirm(CFileArray& list, CFileArray* removed) const {
    // The list is sorted by path, so walking it by index fills the new
    // list in order; the display order would give the same arrays.
    CFileArray kept(list_.Style());
    kept.Reserve(static_cast<size_t>(checkedCount_));
    for (std::ptrdiff_t i = 0; i < list_.Size(); ++i) {
        if (checked_[static_cast<size_t>(i)] != 0)
            kept.Append(list_[i]);
        else if (removed != nullptr)
            removed->Append(list_[i]);
    }
    // Both arrays are sorted again; entries already in `removed` are merged into its order by this
    // sort.
    kept.Sort();
    if (removed != nullptr)
        removed->Sort();
    // The new list is put in place only after the walk, so the walk reads a complete list even
    // when `list` is the array the model refers to.
    list = std::move(kept);
}

}  // namespace vm
