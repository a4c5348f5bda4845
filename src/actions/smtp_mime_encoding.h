#pragma once

#include <string>
#include <string_view>

namespace vm {

// Base64 of `data` in lines of 76 characters, each ending in CR LF.
std::string Base64Lines(std::string_view data);
std::string Base64Encode(std::string_view data);

// Quoted-printable of a text body: line breaks of any kind become CR LF,
// lines are wrapped at 76 characters with soft breaks.
std::string QuotedPrintableEncode(std::string_view text);

// A header text (subject, display name) ready for a header line. Printable
// ASCII stays as it is; other text becomes RFC 2047 encoded words in
// `charset` (Base64), folded onto continuation lines. Line breaks and other
// control characters become spaces, so the text cannot start a header of
// its own. `firstLineUsed` is what precedes the text on its first line
// ("Subject: "), so that encoded lines stay within 76 characters.
std::string EncodeHeaderText(std::string_view utf8, const std::string& charset,
                             size_t firstLineUsed = 0);

// "name" <address>, with the name quoted or encoded as needed; the bare
// address when there is no name.
std::string FormatMailAddress(std::string_view name, std::string_view address,
                              const std::string& charset);

}  // namespace vm
