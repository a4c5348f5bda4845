/*
 * Works out where an open directory lies inside its own file system, whichever mount reaches it.
 * StoredPlaceOf takes the directory's mount id from statx or fdinfo, its path from /proc/self/fd,
 * and the matching record from /proc/self/mountinfo. It then swaps the mount point at the front of
 * the path for the mount's root and pairs the result with the device number. PathBelow compares
 * two such places, so containment is seen even through different bind mounts.
 */
#include "platform/posix/stored_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vm {

namespace {

bool IsOctalDigit(char c, char highest = '7') {
    return c >= '0' && c <= highest;
}

// mountinfo writes a space, tab, newline and backslash in a path as three
// octal digits after a backslash.
std::string Unescape(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash is decoded only when three octal digits follow and the first is at most 3,
        // so the value fits a byte. "\040" gives 4*8 = 32, a space. Anything else is copied as it
        // stands.
        if (text[i] != '\\' || i + 3 >= text.size() || !IsOctalDigit(text[i + 1], '3') ||
            !IsOctalDigit(text[i + 2]) || !IsOctalDigit(text[i + 3])) {
            plain += text[i];
            continue;
        }
        plain += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                   (text[i + 3] - '0'));
        i += 3;
    }
    return plain;
}

// The fields of one line, separated by single spaces.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            break;
        line.remove_prefix(space + 1);
    }
    return fields;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All the text must be consumed, so "12x" or an empty field is rejected.
    return error == std::errc() && end == text.data() + text.size();
}

// "mount-id parent-id major:minor root mount-point options [tags...] - type
// source super-options"
std::optional<MountRecord> ParseLine(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 5)
        return std::nullopt;
    MountRecord record;
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    unsigned int major = 0;
    unsigned int minor = 0;
    if (!ParseNumber(fields[0], record.id) || colon == std::string_view::npos ||
        !ParseNumber(device.substr(0, colon), major) ||
        !ParseNumber(device.substr(colon + 1), minor)) {
        return std::nullopt;
    }
    record.device = makedev(major, minor);
    record.root = Unescape(fields[3]);
    record.mountPoint = Unescape(fields[4]);
    // A varying number of optional tags follows field 5, so the type is the field after the lone
    // "-". The type stays empty when that field is absent.
    const auto separator = std::find(fields.begin() + 5, fields.end(), "-");
    if (separator != fields.end() && separator + 1 != fields.end())
        record.type = *(separator + 1);
    return record;
}

int MountIdOf(int fd, std::uint64_t& id) {
    struct statx info {};
    // AT_EMPTY_PATH with "" makes statx describe fd itself. The mask is checked because success
    // alone does not mean the mount id was filled.
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) == 0 &&
        (info.stx_mask & STATX_MNT_ID) != 0) {
        id = info.stx_mnt_id;
        return 0;
    }
    // Kernels before 5.8 tell it only in the descriptor's fdinfo.
    std::ifstream fdInfo("/proc/self/fdinfo/" + std::to_string(fd));
    std::string line;
    while (std::getline(fdInfo, line)) {
        constexpr std::string_view kKey = "mnt_id:";
        if (!line.starts_with(kKey))
            continue;
        std::string_view value = std::string_view(line).substr(kKey.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        // The first mnt_id line decides: an unparsable value gives EINVAL. When no such line is
        // found, including when the file cannot be read, the result is ENOENT.
        return ParseNumber(value, id) ? 0 : EINVAL;
    }
    return ENOENT;
}

int ReadText(const char* path, std::string& text) {
    std::ifstream file(path);
    if (!file)
        return errno != 0 ? errno : ENOENT;
    std::ostringstream content;
    content << file.rdbuf();
    text = std::move(content).str();
    return 0;
}

// The path the system keeps for an open directory, as seen from this
// process's root.
int PathOf(int fd, std::string& path) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    path.resize(256);
    for (;;) {
        const ssize_t got = ::readlink(link.c_str(), path.data(), path.size());
        if (got < 0)
            return errno;
        if (static_cast<std::size_t>(got) < path.size()) {
            path.resize(static_cast<std::size_t>(got));
            return path.starts_with('/') ? 0 : ENOENT;
        }
        // A result that fills the whole buffer may be cut short, so the buffer doubles (256, 512,
        // ...) until readlink returns less.
        path.resize(path.size() * 2);
    }
}

bool IsAtOrBelow(std::string_view inner, std::string_view outer) {
    if (outer == "/")
        return inner.starts_with('/');
    // Comparing the character at outer.size() keeps "/ab" from counting as below "/a". The root is
    // handled apart because every absolute path lies below it.
    return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

}  // namespace

std::vector<MountRecord> MountRecords(std::string_view mountInfo) {
    std::vector<MountRecord> records;
    while (!mountInfo.empty()) {
        const std::size_t end = mountInfo.find('\n');
        // An unparsable line is skipped without failing the whole text.
        if (std::optional<MountRecord> record = ParseLine(mountInfo.substr(0, end)))
            records.push_back(std::move(*record));
        if (end == std::string_view::npos)
            break;
        mountInfo.remove_prefix(end + 1);
    }
    return records;
}

std::optional<MountRecord> FindMountRecord(std::string_view mountInfo, std::uint64_t id) {
    for (MountRecord& record : MountRecords(mountInfo)) {
        if (record.id == id)
            return std::move(record);
    }
    return std::nullopt;
}

int ReadMountInfo(std::string& text) {
    return ReadText("/proc/self/mountinfo", text);
}

int StoredPlaceOf(int directoryFd, StoredPlace& place) {
    std::uint64_t id = 0;
    if (const int error = MountIdOf(directoryFd, id); error != 0)
        return error;
    std::string path;
    if (const int error = PathOf(directoryFd, path); error != 0)
        return error;
    std::string mountInfo;
    if (const int error = ReadMountInfo(mountInfo); error != 0)
        return error;
    const std::optional<MountRecord> mount = FindMountRecord(mountInfo, id);
    // A directory whose path does not lie below its mount point is not
    // reachable from here (another root); its place cannot be told.
    if (!mount || !IsAtOrBelow(path, mount->mountPoint))
        return ENOENT;
    // "" or "/a/b": the path from the mount point on.
    const std::string_view below = mount->mountPoint == "/"
                                       ? std::string_view(path)
                                       : std::string_view(path).substr(mount->mountPoint.size());
    // Example: with root "/data", mount point "/mnt/x" and path "/mnt/x/y", below is "/y" and
    // stored is "/data/y".
    std::string stored = mount->root == "/" ? std::string(below) : mount->root + std::string(below);
    // Trailing slashes are trimmed to keep StoredPlace's form. An empty result, as for the mount
    // point of a whole file system, becomes "/".
    while (stored.size() > 1 && stored.back() == '/')
        stored.pop_back();
    if (stored.empty())
        stored = "/";
    place.device = mount->device;
    place.path = std::move(stored);
    return 0;
}

std::optional<std::string> PathBelow(const StoredPlace& inner, const StoredPlace& outer) {
    if (inner.device != outer.device || !IsAtOrBelow(inner.path, outer.path))
        return std::nullopt;
    // skip covers outer's path plus the following '/', or just the one slash for "/". With inner
    // "/a/b/c" and outer "/a", skip is 3 and the result is "b/c/". For the same directory, size <=
    // skip gives "".
    const std::size_t skip = outer.path == "/" ? 1 : outer.path.size() + 1;
    if (inner.path.size() <= skip)
        return std::string();
    return inner.path.substr(skip) + '/';
}

}  // namespace vm
