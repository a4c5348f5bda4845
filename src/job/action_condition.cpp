/*
 * Decides from a run's result code whether a post-backup action runs, and gives the condition's
 * display text. Test switches on the condition type. For the exit-code type it parses the code
 * list text on every call: the list is split on commas and semicolons, and each piece is either
 * one number or a lower-upper range, read by a lenient decimal reader. Load and Save build their
 * key names with the same Key helper, so both use ConditionType_<index> and Condition_<index>.
 */
#include "job/action_condition.h"

#include <cstdint>
#include <limits>

#include "base/ini_file.h"
#include "base/string_table.h"

namespace vm {
namespace {

// Only the six ASCII white-space characters count; no locale is consulted.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decimal number after optional white space and sign, up to the first other
// character; no digits give 0. Values beyond the int range are clamped
// instead of overflowing.
int ReadNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The limit is INT_MAX + 1, not INT_MAX, so "-2147483648" negates to exactly INT_MIN, while
    // "2147483648" or "99999999999" are cut back to INT_MAX further down.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping inside the loop keeps the 64-bit value from overflowing on arbitrarily long
        // digit runs.
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

bool PieceMatches(std::string_view piece, int resultCode) {
    // A piece with a hyphen is a range. "2-5" gives lower 2, because ReadNumber stops at the
    // hyphen, and upper 5, so codes 2 to 5 match. A reversed range such as "5-2" matches nothing.
    const size_t hyphen = piece.find('-');
    if (hyphen == std::string_view::npos)
        return ReadNumber(piece) == resultCode;
    const int lower = ReadNumber(piece);
    const int upper = ReadNumber(piece.substr(hyphen + 1));
    return lower <= resultCode && resultCode <= upper;
}

bool ListMatches(std::string_view list, int resultCode) {
    size_t start = 0;
    // The loop runs one step past the last separator so the final piece is checked. Empty pieces,
    // as from ",," or a trailing separator, are skipped, and an empty list matches no code. For
    // "0,2-5;100" and code 3, the piece "0" fails and "2-5" matches.
    while (start <= list.size()) {
        size_t end = list.find_first_of(",;", start);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string_view piece = list.substr(start, end - start);
        if (!piece.empty() && PieceMatches(piece, resultCode))
            return true;
        start = end + 1;
    }
    return false;
}

std::string Key(std::string_view name, int index) {
    return std::string(name) + "_" + std::to_string(index);
}

}  // namespace

// Success and failure split on zero alone. An unknown type never lets the action run.
bool CActionCondition::Test(int resultCode) const {
    switch (type) {
        case kConditionAlways:
            return true;
        case kConditionSuccess:
            return resultCode == 0;
        case kConditionFailure:
            return resultCode != 0;
        case kConditionExitCodes:
            return ListMatches(codes, resultCode);
        default:
            return false;
    }
}

std::string CActionCondition::Text() const {
    switch (type) {
        case kConditionAlways:
            return FormatText(TextId::kActionWhenAlways);
        case kConditionSuccess:
            return FormatText(TextId::kActionWhenSuccess);
        case kConditionFailure:
            return FormatText(TextId::kActionWhenFailure);
        case kConditionExitCodes:
            // The code list is appended as stored, without parsing or normalising.
            return FormatText(TextId::kActionWhenExitCodes) + " " + codes;
        default:
            return FormatText(TextId::kUnknown);
    }
}

void CActionCondition::Load(const CIniFile& ini, std::string_view section, int index) {
    // A missing ConditionType key gives kConditionAlways, so a post-backup entry without condition
    // keys always runs.
    type = ini.GetInt(section, Key("ConditionType", index), kConditionAlways);
    codes = ini.GetString(section, Key("Condition", index));
}

void CActionCondition::Save(CIniFile& ini, std::string_view section, int index) const {
    ini.SetInt(section, Key("ConditionType", index), type);
    ini.SetString(section, Key("Condition", index), codes);
}

}  // namespace vm
