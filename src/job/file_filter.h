#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/date_time_span.h"

namespace vm {

class CIniFile;

// File attribute bits as job files store them (the Windows numbers). On POSIX
// a file is hidden when its name starts with '.', read-only when its owner
// has no write permission, and never system or archive.
inline constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kFileAttributeHidden = 0x02;
inline constexpr std::uint32_t kFileAttributeSystem = 0x04;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeArchive = 0x20;

// A named test of one file by name, last-write time, age, size and
// attributes. Each test is switched on by one option bit.
class CFileFilter {
public:
    enum OptionBits : std::uint32_t {
        kFileNames = 1,     // name matches one of the patterns
        kMinTime = 2,       // last-write time not earlier than minTime
        kMaxTime = 4,       // last-write time not later than maxTime
        kMinAge = 8,        // at least minAge old
        kMaxAge = 16,       // at most maxAge old
        kMinSize = 32,      // size not below minSize
        kMaxSize = 64,      // size not above maxSize
        kAttributes = 128,  // every bit of `attributes` set on the file
    };

    // Every member empty or zero, then Reset (so both times are now).
    CFileFilter();

    // Clears everything but the GUID; minTime and maxTime become now.
    void Reset();

    // Patterns from a text joined by '|'; empty pieces disappear, blanks stay.
    void SetFileNames(std::string_view text);
    std::string GetFileNames() const;

    // `fileName` is the name without directory, `time` the last-write time in
    // local time. The age tests take the current local time.
    bool Match(std::string_view fileName, const CDateTime& time, std::int64_t size,
               std::uint32_t fileAttributes) const;
    // The same with the time the age tests count from.
    bool Match(std::string_view fileName, const CDateTime& time, std::int64_t size,
               std::uint32_t fileAttributes, const CDateTime& now) const;

    // The wildcard rule of the name test, without case folding: '*' and '?'
    // as usual, but a literal run after a star takes its first occurrence in
    // the name and never backtracks (so "*.txt" does not match "a.txt.txt").
    static bool MatchPattern(std::u32string_view pattern, std::u32string_view name);

    // Reads the keys of a job-file section; a missing GUID gets a new one,
    // missing times the current local time.
    void Load(const CIniFile& ini, std::string_view section);
    // Writes every key: GUID, Name, Type, FileNames, MinTime, MaxTime, MinAge,
    // MaxAge, MinSize, MaxSize, Attributes.
    void Save(CIniFile& ini, std::string_view section) const;

    // Equal when every member is; patterns in the same order, texts exact.
    bool operator==(const CFileFilter& other) const = default;

    std::string guid;
    std::string name;
    std::uint32_t options = 0;  // OptionBits; job-file key "Type"
    std::vector<std::string> patterns;
    CDateTimeSpan minAge;
    CDateTimeSpan maxAge;
    CDateTime minTime;
    CDateTime maxTime;
    std::int64_t minSize = 0;
    std::int64_t maxSize = 0;
    std::uint32_t attributes = 0;  // kFileAttribute... bits

private:
    bool MatchesAnyPattern(std::string_view fileName) const;
};

}  // namespace vm
