/*
 * Writes a log's elements to a file in one write, with the UTF-8 mark first and CR LF between
 * elements. It returns 0 or an error code.
 */
#include "log/log_file.h"

#include <string_view>

#include "log/log_text_escape.h"
#include "platform/error_codes.h"
#include "platform/file.h"

namespace vm {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A failure the file object could not name still must not read as success.
int ErrorOf(const CFile& file) {
    return file.LastError() != 0 ? file.LastError() : err::kIoError;
}

}  // namespace

int WriteLogText(CFile& file, const std::vector<std::string>& elements) {
    std::string text(kBom);
    for (const std::string& element : elements) {
        // The address test skips the separator only before the first element, so no CR LF trails
        // the text.
        if (&element != &elements.front())
            text += "\r\n";
        text += EscapeForLog(element, false);
    }
    if (!file.Write(text)) {
        // The error is read before Abort closes the file.
        const int error = ErrorOf(file);
        file.Abort();
        return error;
    }
    return file.Close() ? 0 : ErrorOf(file);
}

int SaveLogText(const std::string& path, const std::vector<std::string>& elements) {
    CFile file;
    if (!file.OpenWrite(path))
        return ErrorOf(file);
    return WriteLogText(file, elements);
}

}  // namespace vm
