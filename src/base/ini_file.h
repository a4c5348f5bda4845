#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/date_time_span.h"
#include "base/hash_map17.h"
#include "base/scramble.h"

namespace vm {

// Colour as red + green*256 + blue*65536.
using Color = std::uint32_t;

// INI document behind every settings-type file. Keeps the lines it read so
// that saving a loaded document keeps comments, blank lines and order.
// Values are held escaped; getters unescape, setters escape. Texts are UTF-8.
class CIniFile {
public:
    using KeyTable = CHashMap17<std::string>;
    using SectionTable = CHashMap17<KeyTable>;

    // Reads only a regular file of at most CUTF8File::kMaxDocumentSize
    // bytes; LastError says why a load failed.
    bool Load(const std::string& path);
    // An empty path keeps the stored path.
    bool Save(const std::string& path = {});
    void Parse(std::string_view text);
    void Clear();

    const std::string& Path() const { return path_; }
    // The system error code of the last failed Load, 0 after a good one.
    int LastError() const { return lastError_; }

    bool HasSection(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    void DeleteSection(std::string_view section);

    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    std::int32_t GetInt(std::string_view section, std::string_view key, std::int32_t def) const;
    std::int64_t GetInt64(std::string_view section, std::string_view key) const;
    bool GetBool(std::string_view section, std::string_view key, bool def) const;
    Color GetColor(std::string_view section, std::string_view key) const;
    CDateTime GetDateTime(std::string_view section, std::string_view key,
                          const CDateTime& def) const;
    CDateTimeSpan GetTimeSpan(std::string_view section, std::string_view key,
                              const CDateTimeSpan& def) const;
    std::string GetScrambledString(std::string_view section, std::string_view key,
                                   std::string_view def, ScrambleTableSet tables) const;

    void SetString(std::string_view section, std::string_view key, std::string_view value);
    void SetInt(std::string_view section, std::string_view key, std::int32_t value);
    void SetInt64(std::string_view section, std::string_view key, std::int64_t value);
    void SetBool(std::string_view section, std::string_view key, bool value);
    void SetColor(std::string_view section, std::string_view key, Color value);
    void SetDateTime(std::string_view section, std::string_view key, const CDateTime& value);
    void SetTimeSpan(std::string_view section, std::string_view key, const CDateTimeSpan& value);
    void SetScrambledString(std::string_view section, std::string_view key, std::string_view value,
                            ScrambleTableSet tables);

    // Read-only views for tests and tools.
    const SectionTable& Sections() const { return sections_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // The file form of a value: backslash, line feed, carriage return and tab
    // escaped, and a value that ends in blanks closed by a lone backslash.
    static std::string Escape(std::string_view value);
    static std::string Unescape(std::string_view value);

private:
    std::string path_;
    SectionTable sections_;
    std::vector<std::string> lines_;
    int lastError_ = 0;
};

}  // namespace vm
