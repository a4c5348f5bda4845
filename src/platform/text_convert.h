#pragma once

#include <string>
#include <string_view>

namespace vm {

// UTF-8 <-> UTF-16. Malformed input (bad bytes, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Makes any byte string valid UTF-8: every byte that does not start a
// well-formed sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

// Decodes text in the locale's character set (what Windows calls the ANSI
// code page) into UTF-8. Undecodable bytes become U+FFFD.
std::string LocaleToUtf8(std::string_view bytes);

// Decodes one code point at `pos` (advancing it); a malformed sequence yields
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

// Simple Unicode case mapping, independent of the process locale.
char32_t FoldLower(char32_t cp);
std::string ToLowerText(std::string_view utf8);

// The user's case-insensitive text order: code points compared after
// folding to lower case. Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace vm
