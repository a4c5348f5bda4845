/*
 * Turns the error code of a failed load into a short reason; code zero, which carries no system
 * error, becomes a generic text.
 */
#include "cli/load_failure_text.h"

#include "base/str_printf.h"
#include "base/utf8_file.h"
#include "platform/error_codes.h"

namespace vm {

std::string LoadFailureText(int error) {
    switch (error) {
        case err::kIsDirectory:
        case err::kNotRegularFile:
            return "not a regular file";
        case err::kFileTooLarge:
            // Shifting by 20 gives the byte limit in whole MiB, rounded down.
            return StrPrintf("too large (more than %lld MiB)",
                             static_cast<long long>(CUTF8File::kMaxDocumentSize >> 20));
        case err::kFileNotFound:
            return "no such file";
        default:
            return error != 0 ? SystemErrorText(error) : std::string("cannot be read");
    }
}

}  // namespace vm
