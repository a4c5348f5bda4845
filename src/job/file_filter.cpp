/*
 * Implements the file filter: its name patterns, the time, age, size and attribute tests, and its
 * job-file keys. Match checks only the tests whose option bits are set and stops at the first one
 * that fails. The name test folds case on both sides, then applies the wildcard matcher
 * MatchPattern. Load and Save read and write the same keys, and the patterns travel as a single
 * '|'-joined text.
 */
#include "job/file_filter.h"

#include "base/ini_file.h"
#include "base/string_tokenizer.h"
#include "platform/guid.h"
#include "platform/text_convert.h"

namespace vm {
namespace {

// The code points of a text, each folded to lower case.
std::u32string LowerCodePoints(std::string_view utf8) {
    std::u32string out;
    // Each code point takes at least one byte, so the byte count is an upper bound for the output
    // size.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();)
        out += FoldLower(DecodeUtf8(utf8, pos));
    return out;
}

}  // namespace

CFileFilter::CFileFilter() {
    Reset();
}

void CFileFilter::Reset() {
    name.clear();
    options = 0;
    patterns.clear();
    minAge = CDateTimeSpan();
    maxAge = CDateTimeSpan();
    minTime = maxTime = CDateTime::Now();
    minSize = maxSize = 0;
    attributes = 0;
}

void CFileFilter::SetFileNames(std::string_view text) {
    patterns.clear();
    CStringTokenizer tokens(text, "|");
    while (tokens.HasMoreTokens())
        patterns.push_back(tokens.NextToken());
}

// Produces the '|'-joined text that SetFileNames splits again, as used by Save and Load.
std::string CFileFilter::GetFileNames() const {
    std::string text;
    for (const auto& pattern : patterns) {
        if (!text.empty())
            text += '|';
        text += pattern;
    }
    return text;
}

bool CFileFilter::Match(std::string_view fileName, const CDateTime& time, std::int64_t size,
                        std::uint32_t fileAttributes) const {
    const bool agesTested = (options & (kMinAge | kMaxAge)) != 0;
    // Only the age tests read `now`. When neither age bit is set, a default time is passed and the
    // clock is not read.
    return Match(fileName, time, size, fileAttributes, agesTested ? CDateTime::Now() : CDateTime());
}

bool CFileFilter::Match(std::string_view fileName, const CDateTime& time, std::int64_t size,
                        std::uint32_t fileAttributes, const CDateTime& now) const {
    // With no option bits set, every file passes.
    if (options == 0)
        return true;
    if ((options & kFileNames) && !MatchesAnyPattern(fileName))
        return false;
    if ((options & kMinTime) && time.Compare(minTime) < 0)
        return false;
    if ((options & kMaxTime) && time.Compare(maxTime) > 0)
        return false;
    // A file is too young when its time is later than now minus minAge. Example: minAge 7 days,
    // now day 10, file day 5: 5 is later than 3, so it is rejected.
    if ((options & kMinAge) && time.Compare(now.Subtract(minAge)) > 0)
        return false;
    // A file is too old when its time is earlier than now minus maxAge.
    if ((options & kMaxAge) && time.Compare(now.Subtract(maxAge)) < 0)
        return false;
    if ((options & kMinSize) && size < minSize)
        return false;
    if ((options & kMaxSize) && size > maxSize)
        return false;
    // Every required bit must be present on the file. Example: attributes 0x03 with a file of 0x02
    // gives 0x02 != 0x03, so the file is rejected.
    if ((options & kAttributes) && (fileAttributes & attributes) != attributes)
        return false;
    return true;
}

bool CFileFilter::MatchesAnyPattern(std::string_view fileName) const {
    // Lower-casing both the name and each pattern makes the name test case-insensitive. Each
    // pattern is folded again on every call.
    const std::u32string lowerName = LowerCodePoints(fileName);
    for (const auto& pattern : patterns)
        if (MatchPattern(LowerCodePoints(pattern), lowerName))
            return true;
    return false;
}

bool CFileFilter::MatchPattern(std::u32string_view pattern, std::u32string_view fileName) {
    size_t p = 0;  // position in the name
    bool star = false;
    size_t i = 0;  // position in the pattern
    while (i < pattern.size()) {
        const char32_t c = pattern[i];
        // A star only arms `star`. The next literal run is then searched for anywhere from `p`
        // onward.
        if (c == U'*') {
            star = true;
            ++i;
        } else if (c == U'?') {
            // '?' needs one remaining character. "a?" does not match "a".
            if (p >= fileName.size())
                return false;
            ++p;
            ++i;
        } else if (star) {
            // The run is the literal text up to the next wildcard. For "*.t?t" it is ".t".
            size_t runEnd = pattern.find_first_of(U"*?", i);
            if (runEnd == std::u32string_view::npos)
                runEnd = pattern.size();
            const std::u32string_view run = pattern.substr(i, runEnd - i);
            const size_t at = fileName.find(run, p);
            if (at == std::u32string_view::npos)
                return false;
            p = at + run.size();
            star = false;
            i = runEnd;
        } else {
            // Without a preceding star, a literal must match at exactly the current position.
            if (p >= fileName.size() || fileName[p] != c)
                return false;
            ++p;
            ++i;
        }
    }
    // A trailing star accepts any remaining characters. Otherwise the whole name must be used up.
    // Example: "a*c" on "abcd" finds "c" at index 2, so p = 3, which is not 4, and the match
    // fails.
    return star || p == fileName.size();
}

void CFileFilter::Load(const CIniFile& ini, std::string_view section) {
    // A single reading of the clock serves as the default for both missing times.
    const CDateTime now = CDateTime::Now();
    guid = ini.GetString(section, "GUID");
    // An empty GUID would make every such filter collide with the others.
    if (guid.empty())
        guid = NewGuidText();
    name = ini.GetString(section, "Name");
    // The "Type" key holds the option bits.
    options = static_cast<std::uint32_t>(ini.GetInt(section, "Type", 0));
    SetFileNames(ini.GetString(section, "FileNames"));
    minTime = ini.GetDateTime(section, "MinTime", now);
    maxTime = ini.GetDateTime(section, "MaxTime", now);
    minAge = ini.GetTimeSpan(section, "MinAge", CDateTimeSpan());
    maxAge = ini.GetTimeSpan(section, "MaxAge", CDateTimeSpan());
    minSize = ini.GetInt64(section, "MinSize");
    maxSize = ini.GetInt64(section, "MaxSize");
    attributes = static_cast<std::uint32_t>(ini.GetInt(section, "Attributes", 0));
}

void CFileFilter::Save(CIniFile& ini, std::string_view section) const {
    ini.SetString(section, "GUID", guid);
    ini.SetString(section, "Name", name);
    ini.SetInt(section, "Type", static_cast<std::int32_t>(options));
    ini.SetString(section, "FileNames", GetFileNames());
    ini.SetDateTime(section, "MinTime", minTime);
    ini.SetDateTime(section, "MaxTime", maxTime);
    ini.SetTimeSpan(section, "MinAge", minAge);
    ini.SetTimeSpan(section, "MaxAge", maxAge);
    ini.SetInt64(section, "MinSize", minSize);
    ini.SetInt64(section, "MaxSize", maxSize);
    ini.SetInt(section, "Attributes", static_cast<std::int32_t>(attributes));
}

}  // namespace vm
