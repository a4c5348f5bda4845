/*
 * Copies text for a log through a UTF-8 decoder. Each well-formed sequence is kept whole, and each
 * byte that starts no sequence, or each control character when asked, is replaced by its \xHH
 * form.
 */
#include "log/log_text_escape.h"

#include "base/str_printf.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kDelete = 0x7F;

bool IsControl(char32_t cp) {
    return cp < 0x20 || cp == kDelete;
}

void AppendEscaped(std::string& out, char byte) {
    out += StrPrintf("\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
}

}  // namespace

std::string EscapeForLog(std::string_view text, bool controlCharacters) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        // A malformed sequence decodes to U+FFFD after one byte; a genuine
        // U+FFFD takes three.
        const bool undecodable = cp == kReplacement && pos - start == 1;
        // Only the first byte is escaped and the loop resumes right after it, so a byte 0x0A
        // becomes \x0A and the next byte is decoded afresh.
        if (undecodable || (controlCharacters && IsControl(cp)))
            AppendEscaped(out, text[start]);
        else
            out.append(text, start, pos - start);
    }
    return out;
}

}  // namespace vm
