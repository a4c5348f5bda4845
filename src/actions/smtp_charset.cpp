/*
 * Converts UTF-8 text into a named mail charset; input that is not valid UTF-8 yields nothing.
 */
#include "actions/smtp_charset.h"

#include "platform/charset_convert.h"
#include "platform/text_convert.h"

namespace vm {

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, std::string_view charset) {
    if (!IsValidUtf8(utf8))
        return std::nullopt;
    return ConvertUtf8ToCharset(utf8, charset);
}

}  // namespace vm
