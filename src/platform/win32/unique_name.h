#pragma once

#include <string>

namespace vm {

// Six random letters and digits for a name no other file has yet.
std::wstring UniqueSuffix();

// A long path back in the program's spelling (UTF-8, long prefix kept).
std::string Utf8FromSystemPath(const std::wstring& path);

}  // namespace vm
