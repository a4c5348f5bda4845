#pragma once

#include <string>

namespace vm {

// A new random (version 4) GUID in registry form: braces, upper-case hex
// digits in groups of 8-4-4-4-12, e.g. {3F2504E0-4F89-41D3-9A0C-0305E82C3301}.
std::string NewGuidText();

}  // namespace vm
