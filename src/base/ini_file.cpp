#include "base/ini_file.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

#include "base/utf8_file.h"

namespace vm {

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
constexpr Color kDefaultColor = 0x606060;

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// The first byte of a UTF-8 sequence of two or more bytes, and the bytes
// that follow it.
bool IsLeadByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0xC0;
}
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsComment(std::string_view line) {
    return line.empty() || line.front() == ';';
}

bool IsHeader(std::string_view line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

std::string_view HeaderName(std::string_view line) {
    return line.substr(1, line.size() - 2);
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

// Leading white space and a sign, then decimal digits up to the first other
// character; no digits give 0. Saturates at the limits of T.
template <class T>
T ParseInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && kWhiteSpace.find(text[i]) != std::string_view::npos)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate towards the sign so the most negative value is reachable.
    T value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (value < (std::numeric_limits<T>::min() + digit) / 10)
                return std::numeric_limits<T>::min();
            value = static_cast<T>(value * 10 - digit);
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10)
                return std::numeric_limits<T>::max();
            value = static_cast<T>(value * 10 + digit);
        }
    }
    return value;
}

}  // namespace

std::string CIniFile::Escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    // Reading trims each line, which would take a value's trailing blanks
    // with it. A final lone backslash, which reading drops, keeps them.
    if (!out.empty() && kWhiteSpace.find(out.back()) != std::string_view::npos)
        out += '\\';
    return out;
}

std::string CIniFile::Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        // A backslash at the very end is dropped; with an unknown letter both
        // characters go, the whole character and not just its first byte.
        if (++i == value.size())
            break;
        switch (value[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                if (IsLeadByte(value[i])) {
                    while (i + 1 < value.size() && IsContinuationByte(value[i + 1]))
                        ++i;
                }
                break;
        }
    }
    return out;
}

bool CIniFile::Load(const std::string& path) {
    sections_.clear();
    lines_.clear();
    path_ = path;

    lastError_ = 0;

    CUTF8File file;
    if (!file.OpenReadDocument(path)) {
        lastError_ = file.LastError();
        return false;
    }
    std::string text;
    // A document cut short by a read error must not be taken for the whole
    // file: saving it back would lose the rest.
    if (!file.ReadToEnd(text)) {
        lastError_ = file.LastError();
        return false;
    }
    file.Close();
    Parse(text);
    return true;
}

void CIniFile::Parse(std::string_view text) {
    std::optional<std::string> current;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        // A line feed at the very end makes no further empty line.
        if (end == std::string_view::npos && start == text.size() && start > 0)
            break;
        const std::string_view line =
            Trim(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
        lines_.emplace_back(line);

        if (IsComment(line)) {
            // nothing more
        } else if (IsHeader(line)) {
            // Of two sections with one name only the later one counts.
            current = std::string(HeaderName(line));
            sections_.Set(*current, KeyTable());
        } else if (current) {
            const size_t equals = line.find('=');
            if (equals != std::string_view::npos)
                sections_[*current].Set(line.substr(0, equals),
                                        std::string(line.substr(equals + 1)));
        }

        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

bool CIniFile::Save(const std::string& path) {
    if (!path.empty())
        path_ = path;
    // The old file is replaced only by a complete new one: a full disk, a
    // crash or a kill while writing must not cost the user the old one.
    CUTF8File file;
    if (!file.OpenReplace(path_))
        return false;

    std::vector<std::string> merged;
    std::set<std::string, std::less<>> writtenSections;
    std::set<std::string, std::less<>> writtenKeys;
    const KeyTable* live = nullptr;
    size_t afterHeader = 0;
    bool skip = false;

    // Keys of the live section that no line carried go just after its
    // header, before its older keys; the last one iterated ends up first.
    const auto insertUnwrittenKeys = [&] {
        if (live == nullptr)
            return;
        for (const auto& [key, value] : *live) {
            if (!writtenKeys.contains(key))
                merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(afterHeader),
                              KeyLine(key, value));
        }
    };

    for (const std::string& oldLine : lines_) {
        const std::string_view line = Trim(oldLine);
        if (line.empty()) {
            if (live == nullptr && skip)
                continue;
            merged.emplace_back(line);
            if (live != nullptr)
                skip = false;
            continue;
        }
        skip = false;
        if (IsComment(line)) {
            merged.emplace_back(line);
        } else if (IsHeader(line)) {
            insertUnwrittenKeys();
            const std::string_view name = HeaderName(line);
            live = sections_.Find(name);
            writtenKeys.clear();
            if (live == nullptr) {
                skip = true;  // a deleted section: its lines go, up to a comment
                continue;
            }
            writtenSections.emplace(name);
            merged.emplace_back(line);
            afterHeader = merged.size();
        } else if (live == nullptr) {
            skip = true;
        } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
            const std::string_view key = line.substr(0, equals);
            if (const std::string* value = live->Find(key)) {
                merged.push_back(KeyLine(key, *value));
                writtenKeys.emplace(key);
            } else {
                skip = true;
            }
        } else {
            merged.emplace_back(line);
        }
    }
    insertUnwrittenKeys();

    for (const auto& [name, keys] : sections_) {
        if (writtenSections.contains(name))
            continue;
        if (!merged.empty())
            merged.emplace_back();
        merged.push_back("[" + name + "]");
        for (const auto& [key, value] : keys)
            merged.push_back(KeyLine(key, value));
    }
    while (!merged.empty() && merged.back().empty())
        merged.pop_back();

    std::string bytes;
    for (const std::string& line : merged) {
        bytes += line;
        bytes += "\r\n";
    }
    if (!file.WriteString(bytes)) {
        file.Abort();
        return false;
    }
    if (!file.Close())
        return false;
    lines_ = std::move(merged);
    return true;
}

void CIniFile::Clear() {
    sections_.clear();
}

bool CIniFile::HasSection(std::string_view section) const {
    return sections_.Contains(section);
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const {
    const KeyTable* keys = sections_.Find(section);
    return keys != nullptr && keys->Contains(key);
}

void CIniFile::DeleteSection(std::string_view section) {
    sections_.Remove(section);
}

std::string CIniFile::GetString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    const KeyTable* keys = sections_.Find(section);
    const std::string* value = keys != nullptr ? keys->Find(key) : nullptr;
    return Unescape(value != nullptr ? std::string_view(*value) : def);
}

std::int32_t CIniFile::GetInt(std::string_view section, std::string_view key,
                              std::int32_t def) const {
    const std::string text = GetString(section, key);
    return text.empty() ? def : ParseInteger<std::int32_t>(text);
}

std::int64_t CIniFile::GetInt64(std::string_view section, std::string_view key) const {
    return ParseInteger<std::int64_t>(GetString(section, key));
}

bool CIniFile::GetBool(std::string_view section, std::string_view key, bool def) const {
    const std::string text = GetString(section, key);
    return text.empty() ? def : text != "0";
}

Color CIniFile::GetColor(std::string_view section, std::string_view key) const {
    const std::string text = GetString(section, key);
    Color parts[3] = {};
    size_t found = 0;
    size_t start = 0;
    // Empty pieces between commas are skipped; the first three count.
    while (found < 3 && start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            const auto number =
                ParseInteger<std::int32_t>(std::string_view(text).substr(start, end - start));
            parts[found++] = static_cast<Color>(number) & 0xFF;
        }
        start = end + 1;
    }
    if (found < 3)
        return kDefaultColor;
    return parts[0] | parts[1] << 8 | parts[2] << 16;
}

CDateTime CIniFile::GetDateTime(std::string_view section, std::string_view key,
                                const CDateTime& def) const {
    const std::string text = GetString(section, key);
    if (text.empty())
        return def;
    CDateTime time;
    time.FromText(text);
    // SetDateTime writes a date outside the years 100 to 9999 as "Invalid
    // DateTime"; such a date reads as that text does, so that what was read
    // is written and read back the same.
    if (time.Year() < 100 || time.Year() > 9999)
        return CDateTime();
    return time;
}

CDateTimeSpan CIniFile::GetTimeSpan(std::string_view section, std::string_view key,
                                    const CDateTimeSpan& def) const {
    const std::string text = GetString(section, key);
    return text.empty() ? def : CDateTimeSpan(ParseInteger<std::int64_t>(text));
}

std::string CIniFile::GetScrambledString(std::string_view section, std::string_view key,
                                         std::string_view def, ScrambleTableSet tables) const {
    return UnscrambleText(GetString(section, key, def), tables);
}

void CIniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    sections_[section].Set(key, Escape(value));
}

void CIniFile::SetInt(std::string_view section, std::string_view key, std::int32_t value) {
    SetString(section, key, std::to_string(value));
}

void CIniFile::SetInt64(std::string_view section, std::string_view key, std::int64_t value) {
    SetString(section, key, std::to_string(value));
}

void CIniFile::SetBool(std::string_view section, std::string_view key, bool value) {
    SetString(section, key, value ? "1" : "0");
}

void CIniFile::SetColor(std::string_view section, std::string_view key, Color value) {
    SetString(section, key,
              std::to_string(value & 0xFF) + "," + std::to_string(value >> 8 & 0xFF) + "," +
                  std::to_string(value >> 16 & 0xFF));
}

void CIniFile::SetDateTime(std::string_view section, std::string_view key, const CDateTime& value) {
    // ToText writes "Invalid DateTime" outside the years 100 to 9999.
    SetString(section, key, value.ToText("%Y %m %d %H %M %S"));
}

void CIniFile::SetTimeSpan(std::string_view section, std::string_view key,
                           const CDateTimeSpan& value) {
    SetInt64(section, key, value.Seconds());
}

void CIniFile::SetScrambledString(std::string_view section, std::string_view key,
                                  std::string_view value, ScrambleTableSet tables) {
    SetString(section, key, ScrambleText(value, tables));
}

}  // namespace vm
