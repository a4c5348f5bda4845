/*
 * Turns the text 7-Zip prints into data: a technical listing into per-member records, warning and
 * error blocks into failed paths with error codes, and timestamps into a date plus sub-second
 * ticks. The listing and failure parsers split the output with SplitLines, and every number goes
 * through ReadNumber, which rejects trailing characters, so a malformed field is skipped rather
 * than half-read. ParseSevenZipListing hands each member's key-value lines to ApplyProperty, which
 * calls ParseSevenZipTime for the Modified key.
 */
#include "engine/archive/seven_zip_output.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>

#include "platform/error_codes.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// Splits text into lines at LF; a CR before the LF is dropped.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // Stepping past the LF keeps inner empty lines but adds none at the end: "a\n\nb" gives
        // "a", "" and "b", while "a\nb\n" gives just "a" and "b".
        start = end + 1;
    }
    return lines;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Both checks are needed: from_chars stops at the first non-digit, so "12x" would read as 12
    // without the end test, and an overflowing value fails with result_out_of_range.
    return result.ec == std::errc() && result.ptr == end;
}

// Reads the fixed-width number at text[pos, pos + width).
bool ReadField(std::string_view text, size_t pos, size_t width, int& value) {
    return pos + width <= text.size() && ReadNumber(text.substr(pos, width), value);
}

// Windows attribute letters come first ("A", "D", "RHS"...); D marks a
// directory.
bool AttributesNameDirectory(std::string_view attributes) {
    // Only the first word is searched, so "DA" marks a directory but a D after the first blank
    // does not.
    const std::string_view letters = attributes.substr(0, attributes.find(' '));
    return letters.find('D') != std::string_view::npos;
}

void ApplyProperty(std::string_view key, std::string_view value, ArchiveFileInfo& file) {
    if (key == "Size") {
        std::uint64_t size = 0;
        if (ReadNumber(value, size))
            file.size = size;
    } else if (key == "Modified") {
        ParseSevenZipTime(value, file.lastWrite, file.lastWriteTicks, file.lastWriteStep);
    } else if (key == "Packed Size") {
        std::uint64_t packed = 0;
        // startsBlock is true exactly when Packed Size holds a plain number; an empty or
        // non-numeric value leaves it false.
        file.startsBlock = ReadNumber(value, packed);
    } else if (key == "Encrypted") {
        file.encrypted = value == "+";
    } else if (key == "Folder") {
        // Folder and Attributes can both appear; the OR keeps a directory mark from either,
        // whichever comes first.
        file.directory = file.directory || value == "+";
    } else if (key == "Attributes") {
        file.directory = file.directory || AttributesNameDirectory(value);
    }
}

int ErrorCodeOf(std::string_view message) {
    constexpr std::string_view kErrno = "errno=";
    const size_t at = message.find(kErrno);
    if (at != std::string_view::npos) {
        std::string_view digits = message.substr(at + kErrno.size());
        // Only the digits right after "errno=" count, so "errno=13)" reads 13; missing digits,
        // zero or an overflowing number fall back to kIoError.
        digits = digits.substr(0, digits.find_first_not_of("0123456789"));
        int code = 0;
        if (ReadNumber(digits, code) && code > 0)
            return code;
    }
    return err::kIoError;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    const PathStyle style = PathStyle::Native();
    // Absolute names ("/x", "\\server\\x", "C:\\x") stand on their own.
    const bool absolute =
        !name.empty() && (style.IsSeparator(name.front()) ||
                          (style.driveLetters && name.size() >= 2 && name[1] == ':'));
    if (directory.empty() || name.empty() || absolute)
        return std::string(name);
    std::string path(directory);
    // With "/" as the native separator, "dir" and "a.txt" give "dir/a.txt", and "dir/" with
    // "a.txt" gets no second separator.
    if (!style.IsSeparator(path.back()))
        path += style.separator;
    return path.append(name);
}

}  // namespace

SevenZipListing ParseSevenZipListing(std::string_view output) {
    SevenZipListing listing;
    std::optional<ArchiveFileInfo> current;
    // finish runs at a blank line, at the next Path and after the last line, so a final member
    // with no blank line after it is still kept.
    const auto finish = [&] {
        if (current)
            listing.files.push_back(std::move(*current));
        current.reset();
    };
    bool inMembers = false;
    for (const std::string_view line : SplitLines(output)) {
        if (!inMembers) {
            // The archive's own properties come first; the members follow a
            // line of ten dashes.
            if (StartsWith(line, "Enter password"))
                listing.headersEncrypted = true;
            // Reassigned on every line, so only the exact dash line opens the members, and the
            // password prompt is looked for only before that line.
            inMembers = line == "----------";
            continue;
        }
        if (line.empty()) {
            finish();
            continue;
        }
        const size_t equals = line.find(" = ");
        // Member lines without " = " are skipped without ending the member.
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 3);
        // Path starts a new member even without a blank line before it; properties seen before any
        // Path have no member and are dropped.
        if (key == "Path") {
            finish();
            current.emplace();
            current->path = value;
        } else if (current) {
            ApplyProperty(key, value, *current);
        }
    }
    finish();
    return listing;
}

std::vector<ArchiveFailureInfo> ParseSevenZipFailures(std::string_view output,
                                                      std::string_view currentDirectory) {
    std::vector<ArchiveFailureInfo> failures;
    const std::vector<std::string_view> lines = SplitLines(output);
    // The bound keeps the name line in range; a marker on the last line is ignored.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string_view message;
        if (StartsWith(lines[i], "WARNING: "))
            message = lines[i].substr(9);
        else if (StartsWith(lines[i], "ERROR: "))
            message = lines[i].substr(7);
        else
            continue;
        const std::string_view name = lines[i + 1];
        // A name followed by more text is no single-name block and is skipped; when a block is
        // taken, ++i below skips the name line so it is not read as a marker.
        const bool blockEnds = i + 2 >= lines.size() || lines[i + 2].empty();
        if (name.empty() || !blockEnds)
            continue;
        failures.push_back({JoinPath(currentDirectory, name), ErrorCodeOf(message)});
        ++i;
    }
    return failures;
}

bool ParseSevenZipTime(std::string_view text, CDateTime& time) {
    std::int64_t ticks = 0;
    std::int64_t step = 0;
    return ParseSevenZipTime(text, time, ticks, step);
}

bool ParseSevenZipTime(std::string_view text, CDateTime& time, std::int64_t& ticks,
                       std::int64_t& step) {
    // YYYY-MM-DD HH:MM:SS[.fraction]
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The separators must sit at positions 4, 7, 10, 13 and 16, and a 20th character, if present,
    // must be the dot, so a zone letter after the seconds is rejected.
    const bool shape = text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' &&
                       text[13] == ':' && text[16] == ':' && (text.size() == 19 || text[19] == '.');
    if (!shape || !ReadField(text, 0, 4, year) || !ReadField(text, 5, 2, month) ||
        !ReadField(text, 8, 2, day) || !ReadField(text, 11, 2, hour) ||
        !ReadField(text, 14, 2, minute) || !ReadField(text, 17, 2, second)) {
        return false;
    }
    CDateTime parsed;
    if (!parsed.SetDate(year, month, day) || !parsed.SetTime(hour, minute, second))
        return false;
    std::int64_t fraction = 0;
    std::int64_t fractionStep = kTicksPerSecond;
    // Each digit divides the step by ten: ".25" gives fraction 2,500,000 and step 100,000; after
    // seven digits the step reaches 1 and later digits are dropped, and a non-digit just ends the
    // fraction.
    for (size_t i = 20; i < text.size() && fractionStep > 1; ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        fractionStep /= 10;
        fraction += (text[i] - '0') * fractionStep;
    }
    // The outputs are assigned only after every check passed, so a false return leaves them as
    // they were.
    time = parsed;
    ticks = fraction;
    step = fractionStep;
    return true;
}

}  // namespace vm
