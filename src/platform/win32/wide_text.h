#pragma once

#include <string>
#include <string_view>

namespace vm {

// UTF-8 <-> UTF-16 at Windows API calls; malformed input becomes U+FFFD.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

}  // namespace vm
