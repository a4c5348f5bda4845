#include "log/log_rotation.h"

#include <algorithm>
#include <vector>

#include "base/date_time.h"
#include "engine/target_mapping.h"
#include "platform/file_system.h"
#include "platform/open_directory.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// Follows the job name; '?' stands for any one byte.
constexpr std::string_view kStampPattern = "_????_??_??_??_??_??.log";

struct FoundLog {
    std::string name;
    bool validTime = false;
    std::string stamp;  // the fourteen characters of the time, year first
};

int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// The time stamp read from the end of the name: the year 23 characters
// before the end, then month, day, hour, minute and second 18, 15, 12, 9 and
// 6 characters before it.
FoundLog ReadStamp(std::string name) {
    FoundLog log;
    const size_t end = name.size();
    const std::string_view view = name;
    const std::string_view fields[] = {view.substr(end - 23, 4), view.substr(end - 18, 2),
                                       view.substr(end - 15, 2), view.substr(end - 12, 2),
                                       view.substr(end - 9, 2),  view.substr(end - 6, 2)};
    for (const std::string_view field : fields)
        log.stamp.append(field);
    const bool digits = std::all_of(log.stamp.begin(), log.stamp.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        CDateTime time;
        log.validTime = time.SetDate(Number(fields[0]), Number(fields[1]), Number(fields[2])) &&
                        time.SetTime(Number(fields[3]), Number(fields[4]), Number(fields[5]));
    }
    log.name = std::move(name);
    return log;
}

// Newest first; a name without a valid time counts as older than any other.
bool Newer(const FoundLog& a, const FoundLog& b) {
    if (a.validTime != b.validTime)
        return a.validTime;
    return a.stamp > b.stamp;
}

}  // namespace

bool IsLogFileOf(std::string_view fileName, std::string_view jobName) {
    if (fileName.size() != jobName.size() + kStampPattern.size() ||
        !PathsEqual(fileName.substr(0, jobName.size()), jobName)) {
        return false;
    }
    const std::string_view stamp = fileName.substr(jobName.size());
    for (size_t i = 0; i < kStampPattern.size(); ++i) {
        if (kStampPattern[i] != '?' && !PathsEqual(stamp.substr(i, 1), kStampPattern.substr(i, 1)))
            return false;
    }
    return true;
}

int RotateLogs(const CDirectoryHandle& directory, const std::string& jobName, int keep,
               const std::function<bool(const std::string& name)>& isLog) {
    // The log just written is among those found; it must survive.
    const size_t limit = static_cast<size_t>(std::max(keep, 1));
    std::vector<DirEntry> entries;
    if (directory.List(entries) != 0)
        return 0;
    std::vector<FoundLog> logs;
    for (DirEntry& entry : entries) {
        if (entry.info.type == EntryType::kFile && IsLogFileOf(entry.name, jobName) &&
            (!isLog || isLog(entry.name)))
            logs.push_back(ReadStamp(std::move(entry.name)));
    }
    if (logs.size() <= limit)
        return 0;
    std::stable_sort(logs.begin(), logs.end(), Newer);
    int deleted = 0;
    for (size_t i = limit; i < logs.size(); ++i) {
        if (RemoveFileAt(directory, logs[i].name) == 0)
            ++deleted;
    }
    return deleted;
}

int RotateLogs(const std::string& directory, const std::string& jobName, int keep,
               const std::function<bool(const std::string& name)>& isLog) {
    CDirectoryHandle handle;
    if (handle.Open(ToLongPath(directory)) != 0)
        return 0;
    return RotateLogs(handle, jobName, keep, isLog);
}

}  // namespace vm
