/*
 * Maps stored charset names to positions in kMailEncodings and back, matching names without regard
 * to ASCII case and falling back to the iso-8859-1 entry for an unknown name or index.
 */
#include "job/mail_encoding.h"

#include "base/string_table.h"

namespace vm {
namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Charset names are case-insensitive in mail headers.
bool SameCharset(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// Returns kMailEncodings.size() as the not-found marker; e.g. "UTF-8" gives 18.
size_t IndexOf(std::string_view charset) {
    for (size_t i = 0; i < kMailEncodings.size(); ++i)
        if (SameCharset(kMailEncodings[i].charset, charset))
            return i;
    return kMailEncodings.size();
}

const size_t kDefaultIndex = IndexOf("iso-8859-1");

}  // namespace

size_t MailEncodingIndex(std::string_view charset) {
    const size_t index = IndexOf(charset);
    return index < kMailEncodings.size() ? index : kDefaultIndex;
}

std::string MailEncodingDisplayName(size_t index) {
    return std::string(LoadText(kMailEncodings.at(index).textId));
}

// A negative int, such as -1 for no selection, is caught before the cast to size_t.
std::string_view MailEncodingCharset(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kMailEncodings.size())
        return kMailEncodings[kDefaultIndex].charset;
    return kMailEncodings[static_cast<size_t>(index)].charset;
}

}  // namespace vm
