/*
 * Builds the manual path for a language and falls back to the English path when that file is not a
 * regular file; "german" gives "<dir>doc/german/index.html".
 */
#include "presentation/program/manual_path.h"

#include <filesystem>
#include <system_error>

#include "presentation/program/language_selection.h"

namespace vm {
namespace {

std::string ManualOf(const std::string& languageName, const std::string& programDirectory) {
    return programDirectory + "doc/" + languageName + "/index.html";
}

}  // namespace

std::string ManualPath(const std::string& languageName, const std::string& programDirectory) {
    if (!languageName.empty()) {
        const std::string path = ManualOf(languageName, programDirectory);
        std::error_code ec;
        // The error_code overload turns a file system error into false, which leads to the English
        // path.
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return ManualOf(kBuiltInLanguageName, programDirectory);
}

}  // namespace vm
