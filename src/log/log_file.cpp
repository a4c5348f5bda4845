#include "log/log_file.h"

#include <cerrno>

#include "job/utf8_file.h"
#include "log/log_text_escape.h"
#include "platform/error_codes.h"

namespace vm {

namespace {

// A failure the file object could not name still must not read as success.
int ErrorOf(const CUTF8File& file) {
    return file.LastError() != 0 ? file.LastError() : err::kIoError;
}

}  // namespace

int SaveLogText(const std::string& path, const std::vector<std::string>& elements) {
    std::string text;
    for (const std::string& element : elements) {
        if (&element != &elements.front())
            text += "\r\n";
        text += EscapeForLog(element, false);
    }
    CUTF8File file;
    if (!file.OpenWrite(path))
        return ErrorOf(file);
    if (!file.WriteString(text)) {
        const int error = ErrorOf(file);
        file.Abort();
        return error;
    }
    if (!file.Close())
        return ErrorOf(file);
    return 0;
}

}  // namespace vm
