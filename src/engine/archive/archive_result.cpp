/*
 * Turns the archive program's exit codes into stored result codes, and result codes into display
 * text. The text comes from the string table by way of a switch over the known codes, except for
 * kArchiveNameNotListable, whose text is kept here.
 */
#include "engine/archive/archive_result.h"

#include "base/string_table.h"

namespace vm {

namespace {

// The text of kArchiveNameNotListable, which the string table (and so no
// language pack) does not carry yet.
constexpr const char* kNameNotListableText = "File name can't be written to the archive list file";

// Any code not named in the switch, kArchiveNameNotListable among them, gets the unknown-result
// text.
TextId TextIdOf(std::int32_t code) {
    switch (code) {
        case 0:
            return TextId::kArchiveResultNoError;
        case kArchiveWarnings:
            return TextId::kArchiveResultWarnings;
        case kArchiveFatalError:
            return TextId::kArchiveResultFatalError;
        case kArchiveCommandLineError:
            return TextId::kArchiveResultCommandLineError;
        case kArchiveOutOfMemory:
            return TextId::kArchiveResultOutOfMemory;
        case kArchiveAborted:
            return TextId::kArchiveResultAborted;
        case kArchiveListFileError:
            return TextId::kArchiveResultListFileError;
        case kArchivePasswordNotAscii:
            return TextId::kArchiveResultPasswordNotAscii;
        default:
            return TextId::kArchiveResultUnknown;
    }
}

}  // namespace

// Only the low byte is kept under the flag: exit code 2 becomes kArchiveEngineFlag | 2, which is
// kArchiveFatalError.
std::int32_t ArchiveResultFromExitCode(int exitCode) {
    return exitCode == 0 ? 0 : (kArchiveEngineFlag | (exitCode & 0xFF));
}

// The comparison is strict, so neither 0 nor the bare flag counts as an archive result.
bool IsArchiveResult(std::int32_t code) {
    return code > kArchiveEngineFlag && code <= (kArchiveEngineFlag | 0xFF);
}

std::string ArchiveResultText(std::int32_t code) {
    // This is tested before the table lookup, because TextIdOf has no entry for it.
    if (code == kArchiveNameNotListable)
        return kNameNotListableText;
    return std::string(LoadText(TextIdOf(code)));
}

}  // namespace vm
