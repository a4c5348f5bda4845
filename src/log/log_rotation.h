#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vm {

class CDirectoryHandle;

// True when `fileName` is a log file name of the job: the job name followed
// by "_????_??_??_??_??_??.log", where each '?' is any one byte.
bool IsLogFileOf(std::string_view fileName, std::string_view jobName);

// Keeps the newest `keep` logs of a job in the open directory `directory`
// and deletes the others, judged by the time stamps in their names. Names
// whose time stamp is no valid date and time count as older than every
// valid one. At least one log is kept. Deletions that fail are ignored.
// Only regular files that `isLog` accepts (by name) count as logs: a backup
// copy that carries a log's name is none. Every entry is reached through
// the directory, and a symbolic link that takes a log's name meanwhile is
// removed itself, never the file it points to. Returns the number of logs
// deleted.
int RotateLogs(const CDirectoryHandle& directory, const std::string& jobName, int keep,
               const std::function<bool(const std::string& name)>& isLog = {});
// The same for the directory `directory` (ending in the separator), opened
// for it.
int RotateLogs(const std::string& directory, const std::string& jobName, int keep,
               const std::function<bool(const std::string& name)>& isLog = {});

}  // namespace vm
