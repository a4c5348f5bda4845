// The filter editor's rules without a window: sizes and ages shown as a value
// with a unit, the date/age interlock and the checks before OK.

#include "presentation/filters/filter_edit_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace vm {
namespace {

// bytes is the stored size; value and unit are what the editor shows. From the cases, unit 0 to 3
// are steps of 1024.
struct SizeCase {
    std::int64_t bytes;
    std::int64_t value;
    int unit;
};

// The shown unit is the largest one that divides the size exactly. 1073741825 is not a multiple of
// 1024, so it stays in bytes. 1048576 + 1024 = 1025 * 1024, so it shows as 1025 in unit 1. Zero
// shows as 0 in unit 0, and every case converts back to the same bytes.
TEST(FilterEditRulesTest, SizesShowInTheLargestUnitThatHoldsThemExactly) {
    const SizeCase cases[] = {
        {0, 0, 0},
        {1536, 1536, 0},
        {3072, 3, 1},
        {2097152, 2, 2},
        {3221225472LL, 3, 3},
        {1073741825LL, 1073741825LL, 0},
        {1048576 + 1024, 1025, 1},
    };
    for (const SizeCase& c : cases) {
        const ValueAndUnit shown = FilterEditRules::SizeToValueAndUnit(c.bytes);
        EXPECT_EQ(shown.value, c.value) << c.bytes;
        EXPECT_EQ(shown.unit, c.unit) << c.bytes;
        EXPECT_EQ(FilterEditRules::SizeFromValueAndUnit(shown.value, shown.unit), c.bytes);
    }
}

// Units outside 0 to 3 give 0. Multiplying max/2 by 1024^3 would overflow, so the result saturates
// at the int64 maximum.
TEST(FilterEditRulesTest, SizeWithoutUnitIsZeroAndHugeValuesStopAtTheLimit) {
    EXPECT_EQ(FilterEditRules::SizeFromValueAndUnit(5, -1), 0);
    EXPECT_EQ(FilterEditRules::SizeFromValueAndUnit(5, 4), 0);
    EXPECT_EQ(
        FilterEditRules::SizeFromValueAndUnit(std::numeric_limits<std::int64_t>::max() / 2, 3),
        std::numeric_limits<std::int64_t>::max());
}

// From the cases, units 0 to 4 are seconds, minutes, hours, days and weeks. Display again picks
// the largest exact unit: 7200 seconds give 2 hours, 1209600 give 2 weeks, and zero falls back to
// 0 seconds.
TEST(FilterEditRulesTest, AgesRoundTripThroughValueAndUnit) {
    struct AgeCase {
        std::int64_t value;
        int unit;
        std::int64_t seconds;
        std::int64_t shownValue;
        int shownUnit;
    };
    const AgeCase cases[] = {
        {90, 1, 5400, 90, 1},    // 90 minutes stay 90 minutes
        {120, 1, 7200, 2, 2},    // 120 minutes show as 2 hours
        {14, 3, 1209600, 2, 4},  // 14 days show as 2 weeks
        {45, 0, 45, 45, 0},     {0, 2, 0, 0, 0},
    };
    for (const AgeCase& c : cases) {
        const CDateTimeSpan age = FilterEditRules::AgeFromValueAndUnit(c.value, c.unit);
        EXPECT_EQ(age.Seconds(), c.seconds);
        const ValueAndUnit shown = FilterEditRules::AgeToValueAndUnit(age);
        EXPECT_EQ(shown.value, c.shownValue) << c.seconds;
        EXPECT_EQ(shown.unit, c.shownUnit) << c.seconds;
    }
}

// When date and age options are both ticked, the date option wins and both age bits are cleared.
// The age checkboxes are then disabled. Only the max-time pickers are enabled, because kMaxTime is
// the only date option ticked.
TEST(FilterEditRulesTest, ADateOptionClearsBothAgeOptionsAndLocksThem) {
    FilterOptionChecks checks = FilterOptionChecks::FromOptions(
        CFileFilter::kMaxTime | CFileFilter::kMinAge | CFileFilter::kMaxAge);
    FilterEditRules::ApplyDateAgeInterlock(checks);
    EXPECT_EQ(checks.ToOptions(), CFileFilter::kMaxTime);
    FilterControlStates states = FilterEditRules::ControlStates(checks);
    EXPECT_FALSE(states.ageChecks);
    EXPECT_TRUE(states.dateChecks);
    EXPECT_TRUE(states.maxTimePickers);
    EXPECT_FALSE(states.minTimePickers);

    // An age option locks the date options instead.
    checks = FilterOptionChecks::FromOptions(CFileFilter::kMinAge | CFileFilter::kAttributes);
    // With only an age option, nothing is cleared and the date checkboxes are disabled instead.
    // Other controls follow their own bits: attribute boxes on, the names edit off because
    // kFileNames is not ticked.
    FilterEditRules::ApplyDateAgeInterlock(checks);
    EXPECT_EQ(checks.ToOptions(), CFileFilter::kMinAge | CFileFilter::kAttributes);
    states = FilterEditRules::ControlStates(checks);
    EXPECT_FALSE(states.dateChecks);
    EXPECT_TRUE(states.ageChecks);
    EXPECT_TRUE(states.minAgeValue);
    EXPECT_TRUE(states.attributeBoxes);
    EXPECT_FALSE(states.namesEdit);
}

// OkCheck reports the first failing rule in this order: no name, no option, dates reversed, ages
// reversed, sizes reversed. An empty TextId means the filter passes, and equal lower and upper
// bounds pass.
TEST(FilterEditRulesTest, OkChecksComeInTheirOrder) {
    const auto filter = [](std::string name, std::uint32_t options) {
        CFileFilter f;
        f.name = std::move(name);
        f.options = options;
        return f;
    };
    CFileFilter noName = filter("", 0);
    EXPECT_EQ(FilterEditRules::OkCheck(noName), TextId::kFilterNoName);
    EXPECT_EQ(FilterEditRules::OkCheck(filter("a", 0)), TextId::kFilterNoOption);

    CFileFilter dates = filter("a", CFileFilter::kMinTime | CFileFilter::kMaxTime);
    dates.minTime.SetDate(2024, 5, 2);
    dates.maxTime.SetDate(2024, 5, 1);
    EXPECT_EQ(FilterEditRules::OkCheck(dates), TextId::kFilterDatesReversed);
    dates.options = CFileFilter::kMinTime;  // one date alone is never wrong
    EXPECT_EQ(FilterEditRules::OkCheck(dates), TextId{});

    CFileFilter ages = filter("a", CFileFilter::kMinAge | CFileFilter::kMaxAge);
    ages.minAge = CDateTimeSpan(100);
    ages.maxAge = CDateTimeSpan(99);
    EXPECT_EQ(FilterEditRules::OkCheck(ages), TextId::kFilterAgesReversed);
    // Equal ages of 100 seconds are not reversed.
    ages.maxAge = CDateTimeSpan(100);
    EXPECT_EQ(FilterEditRules::OkCheck(ages), TextId{});

    CFileFilter sizes = filter("a", CFileFilter::kMinSize | CFileFilter::kMaxSize);
    sizes.minSize = 2048;
    sizes.maxSize = 1024;
    EXPECT_EQ(FilterEditRules::OkCheck(sizes), TextId::kFilterSizesReversed);
    sizes.maxSize = 2048;
    EXPECT_EQ(FilterEditRules::OkCheck(sizes), TextId{});
}

// Leading spaces are skipped and digits are read up to the first other character. Input not
// starting with a digit gives 0, and overflow saturates at the int64 maximum.
TEST(FilterEditRulesTest, TypedNumbersReadTheirLeadingDigits) {
    EXPECT_EQ(FilterEditRules::ParseNumber("90"), 90);
    EXPECT_EQ(FilterEditRules::ParseNumber("  12abc"), 12);
    EXPECT_EQ(FilterEditRules::ParseNumber(""), 0);
    EXPECT_EQ(FilterEditRules::ParseNumber("x5"), 0);
    EXPECT_EQ(FilterEditRules::ParseNumber("99999999999999999999999"),
              std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace vm
