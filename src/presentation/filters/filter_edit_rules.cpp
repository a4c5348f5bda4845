/*
 * Converts between a filter's option bit mask and the editor's tick boxes, and between sizes or
 * ages and the value-and-unit pairs the editor shows. It keeps date and age options from both
 * being ticked, derives which controls are enabled from the ticks, and checks a filter before it
 * is stored. It also parses typed numbers, stopping at the int64 maximum. FromOptions and
 * ToOptions are inverse over the eight option bits; any other bits are dropped.
 */
#include "presentation/filters/filter_edit_rules.h"

#include <cctype>
#include <limits>

#include "base/text_id.h"

namespace vm {

FilterOptionChecks FilterOptionChecks::FromOptions(std::uint32_t options) {
    FilterOptionChecks checks;
    checks.fileNames = (options & CFileFilter::kFileNames) != 0;
    checks.minTime = (options & CFileFilter::kMinTime) != 0;
    checks.maxTime = (options & CFileFilter::kMaxTime) != 0;
    checks.minAge = (options & CFileFilter::kMinAge) != 0;
    checks.maxAge = (options & CFileFilter::kMaxAge) != 0;
    checks.minSize = (options & CFileFilter::kMinSize) != 0;
    checks.maxSize = (options & CFileFilter::kMaxSize) != 0;
    checks.attributes = (options & CFileFilter::kAttributes) != 0;
    return checks;
}

std::uint32_t FilterOptionChecks::ToOptions() const {
    std::uint32_t options = 0;
    options |= fileNames ? CFileFilter::kFileNames : 0u;
    options |= minTime ? CFileFilter::kMinTime : 0u;
    options |= maxTime ? CFileFilter::kMaxTime : 0u;
    options |= minAge ? CFileFilter::kMinAge : 0u;
    options |= maxAge ? CFileFilter::kMaxAge : 0u;
    options |= minSize ? CFileFilter::kMinSize : 0u;
    options |= maxSize ? CFileFilter::kMaxSize : 0u;
    options |= attributes ? CFileFilter::kAttributes : 0u;
    return options;
}

ValueAndUnit FilterEditRules::SizeToValueAndUnit(std::int64_t bytes) {
    // Zero divides evenly by every unit, so it is kept as 0 bytes rather than 0 GiB.
    if (bytes != 0) {
        // Tries GiB first and stops before bytes, so the largest exact unit wins: 3145728 gives 3
        // MiB, 2048 gives 2 KiB, and 1536 stays 1536 bytes.
        for (int unit = static_cast<int>(kSizeUnitBytes.size()) - 1; unit > 0; --unit) {
            const std::int64_t unitBytes = kSizeUnitBytes[static_cast<size_t>(unit)];
            if (bytes % unitBytes == 0)
                return {bytes / unitBytes, unit};
        }
    }
    return {bytes, 0};
}

std::int64_t FilterEditRules::SizeFromValueAndUnit(std::int64_t value, int unit) {
    if (unit < 0 || unit >= static_cast<int>(kSizeUnitBytes.size()))
        return 0;
    const std::int64_t unitBytes = kSizeUnitBytes[static_cast<size_t>(unit)];
    // A typed number too large for its unit stops at the largest size.
    if (value > std::numeric_limits<std::int64_t>::max() / unitBytes)
        return std::numeric_limits<std::int64_t>::max();
    return value * unitBytes;
}

ValueAndUnit FilterEditRules::AgeToValueAndUnit(const CDateTimeSpan& age) {
    ValueAndUnit shown;
    age.ToValueAndUnit(shown.value, shown.unit);
    return shown;
}

CDateTimeSpan FilterEditRules::AgeFromValueAndUnit(std::int64_t value, int unit) {
    CDateTimeSpan age;
    age.FromValueAndUnit(value, unit);
    return age;
}

void FilterEditRules::ApplyDateAgeInterlock(FilterOptionChecks& checks) {
    // Only the date ticks win here; a ticked age is never turned off by an age tick. ControlStates
    // disables the age boxes while a date is ticked.
    if (checks.minTime || checks.maxTime) {
        checks.minAge = false;
        checks.maxAge = false;
    }
}

FilterControlStates FilterEditRules::ControlStates(const FilterOptionChecks& checks) {
    FilterControlStates states;
    states.namesEdit = checks.fileNames;
    states.minTimePickers = checks.minTime;
    states.maxTimePickers = checks.maxTime;
    states.minAgeValue = checks.minAge;
    states.maxAgeValue = checks.maxAge;
    states.minSizeValue = checks.minSize;
    states.maxSizeValue = checks.maxSize;
    states.attributeBoxes = checks.attributes;
    // The date boxes are disabled while an age is ticked, and the age boxes while a date is
    // ticked, so only one kind can be turned on from the editor.
    states.dateChecks = !checks.minAge && !checks.maxAge;
    states.ageChecks = !checks.minTime && !checks.maxTime;
    return states;
}

TextId FilterEditRules::OkCheck(const CFileFilter& filter) {
    const std::uint32_t options = filter.options;
    const auto both = [options](std::uint32_t a, std::uint32_t b) {
        return (options & a) != 0 && (options & b) != 0;
    };
    // Checks run in a fixed order, and the first failure is returned: name, then some option on,
    // then each min/max pair.
    if (filter.name.empty())
        return TextId::kFilterNoName;
    if (options == 0)
        return TextId::kFilterNoOption;
    // A pair is compared only when both its bits are on, so a lone maximum is never checked
    // against a stored minimum.
    if (both(CFileFilter::kMinTime, CFileFilter::kMaxTime) &&
        filter.maxTime.Compare(filter.minTime) < 0)
        return TextId::kFilterDatesReversed;
    if (both(CFileFilter::kMinAge, CFileFilter::kMaxAge) &&
        filter.maxAge.Seconds() < filter.minAge.Seconds())
        return TextId::kFilterAgesReversed;
    if (both(CFileFilter::kMinSize, CFileFilter::kMaxSize) && filter.maxSize < filter.minSize)
        return TextId::kFilterSizesReversed;
    // A value-initialised TextId, which the header calls 0, means there is no complaint.
    return TextId{};
}

std::int64_t FilterEditRules::ParseNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Checks that value*10+digit stays within kMax before computing it, so it never overflows;
        // "99999999999999999999" returns kMax. Signs are not read, so "-5" gives 0.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace vm
