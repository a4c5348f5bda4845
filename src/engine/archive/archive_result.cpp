#include "engine/archive/archive_result.h"

#include "base/string_table.h"

namespace vm {

namespace {

// The text of kArchiveNameNotListable until the string table carries it.
constexpr int kNameNotListableTextId = 637;
constexpr const char* kNameNotListableText = "File name can't be written to the archive list file";

int TextIdOf(std::int32_t code) {
    switch (code) {
        case 0:
            return 620;
        case kArchiveWarnings:
            return 621;
        case kArchiveFatalError:
            return 622;
        case kArchiveCommandLineError:
            return 626;
        case kArchiveOutOfMemory:
            return 632;
        case kArchiveAborted:
            return 633;
        case kArchiveListFileError:
            return 636;
        case kArchiveNameNotListable:
            return kNameNotListableTextId;
        case kArchivePasswordNotAscii:
            return 638;
        default:
            return 640;
    }
}

}  // namespace

std::int32_t ArchiveResultFromExitCode(int exitCode) {
    return exitCode == 0 ? 0 : (kArchiveEngineFlag | (exitCode & 0xFF));
}

bool IsArchiveResult(std::int32_t code) {
    return code > kArchiveEngineFlag && code <= (kArchiveEngineFlag | 0xFF);
}

std::string ArchiveResultText(std::int32_t code) {
    const int id = TextIdOf(code);
    std::string text(LoadText(id));
    if (text.empty() && id == kNameNotListableTextId)
        text = kNameNotListableText;
    return text;
}

}  // namespace vm
