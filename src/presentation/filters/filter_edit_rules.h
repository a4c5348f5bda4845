#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/text_id.h"
#include "job/file_filter.h"

namespace vm {

// A value with the index of its unit, as the filter editor shows a size or an
// age: sizes in Bytes, KiB, MiB, GiB (0-3), ages in seconds ... weeks (0-4).
struct ValueAndUnit {
    std::int64_t value = 0;
    int unit = 0;
};

// Which option boxes of the filter editor are ticked.
struct FilterOptionChecks {
    bool fileNames = false;
    bool minTime = false;
    bool maxTime = false;
    bool minAge = false;
    bool maxAge = false;
    bool minSize = false;
    bool maxSize = false;
    bool attributes = false;

    static FilterOptionChecks FromOptions(std::uint32_t options);
    std::uint32_t ToOptions() const;
};

// Which controls of the filter editor are enabled for a set of ticks.
struct FilterControlStates {
    bool namesEdit = false;
    bool minTimePickers = false;
    bool maxTimePickers = false;
    bool minAgeValue = false;
    bool maxAgeValue = false;
    bool minSizeValue = false;
    bool maxSizeValue = false;
    bool attributeBoxes = false;
    bool dateChecks = false;  // "Earliest/Latest Filedate:" themselves
    bool ageChecks = false;   // "Minimum/Maximum Age:" themselves
};

// The rules of the filter editor that need no window.
class FilterEditRules {
public:
    // Bytes per size unit and the unit texts.
    static constexpr std::array<std::int64_t, 4> kSizeUnitBytes = {1, 1024, 1048576, 1073741824};
    static constexpr std::array<TextId, 4> kSizeUnitTexts = {TextId::kBytes, TextId::kKiB,
                                                             TextId::kMiB, TextId::kGiB};
    static constexpr std::array<TextId, 5> kAgeUnitTexts = {
        TextId::kSeconds, TextId::kMinutes, TextId::kHours, TextId::kDays, TextId::kWeeks};

    // The largest of GiB, MiB and KiB that holds the size exactly, else bytes.
    static ValueAndUnit SizeToValueAndUnit(std::int64_t bytes);
    // The size in bytes; no unit (or an unknown one) gives 0.
    static std::int64_t SizeFromValueAndUnit(std::int64_t value, int unit);
    static ValueAndUnit AgeToValueAndUnit(const CDateTimeSpan& age);
    static CDateTimeSpan AgeFromValueAndUnit(std::int64_t value, int unit);

    // A filter never tests a date and an age together: a ticked date option
    // clears both age options.
    static void ApplyDateAgeInterlock(FilterOptionChecks& checks);
    static FilterControlStates ControlStates(const FilterOptionChecks& checks);

    // The text number of the first complaint about a filter read from the
    // editor, or 0 when it may be stored.
    static TextId OkCheck(const CFileFilter& filter);

    // The decimal number at the start of a typed text (blanks before it are
    // skipped); 0 when there is none.
    static std::int64_t ParseNumber(const std::string& text);
};

}  // namespace vm
