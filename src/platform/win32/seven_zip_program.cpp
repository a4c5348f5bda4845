/*
 * Locates 7z.exe and supplies the message shown when it is absent. FindSevenZipProgram checks
 * three places in turn, with IsProgramFile so that a directory of that name never counts, and
 * WithSeparator so that a folder joins with a file name whether or not it already ends in a
 * separator. An empty result means none was found.
 */
#include "platform/seven_zip_program.h"

#include <windows.h>

#include "platform/process.h"
#include "platform/program_paths.h"
#include "platform/win32/known_folder.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

bool IsProgramFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string WithSeparator(std::string directory) {
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/')
        directory += '\\';
    return directory;
}

}  // namespace

std::string FindSevenZipProgram() {
    // A copy shipped beside the program comes first, then the one the user
    // put on PATH, then the installed one.
    if (const std::string beside = WithSeparator(ProgramDirectory()) + "7z.exe";
        !ProgramDirectory().empty() && IsProgramFile(beside))
        return beside;
    if (std::string found = FindProgram("7z.exe"); !found.empty())
        return found;
    const std::string programFiles = KnownFolderPath(FOLDERID_ProgramFiles);
    if (const std::string installed = WithSeparator(programFiles) + "7-Zip\\7z.exe";
        !programFiles.empty() && IsProgramFile(installed))
        return installed;
    return {};
}

std::string SevenZipMissingText() {
    return "The archive program 7z.exe was not found.\nPlease install 7-Zip "
           "(https://www.7-zip.org/) or put 7z.exe and 7z.dll beside this program.";
}

}  // namespace vm
