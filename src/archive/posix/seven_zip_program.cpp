/*
 * Looks for the 7-Zip program "7zz" in the directories of PATH, or in a fixed list when PATH is
 * unset. Returns the first path that is an executable regular file, or an empty string. Also gives
 * the message shown when it is missing.
 */
#include "archive/seven_zip_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace vm {

namespace {

constexpr std::string_view kProgramName = "7zz";
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, S_ISREG rules out directories, and access checks the execute
    // permission.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindSevenZipProgram() {
    const char* variable = std::getenv("PATH");
    const std::string_view searchPath = variable != nullptr ? variable : kDefaultSearchPath;
    size_t start = 0;
    // The <= also visits the entry after the last colon; "/bin:" yields "/bin", then an empty
    // entry that is skipped.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        const std::string_view directory = searchPath.substr(start, end - start);
        // An empty entry would mean the current directory, which is no place
        // to pick a program from.
        if (!directory.empty() && directory.front() == '/') {
            std::string candidate(directory);
            if (candidate.back() != '/')
                candidate += '/';
            candidate += kProgramName;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string SevenZipMissingText() {
    return "The archive program 7zz was not found.\nPlease install 7-Zip (Debian package "
           "\"7zip\").";
}

}  // namespace vm
