/*
 * Makes random six-character name suffixes, and converts wide system paths back to UTF-8.
 */
#include "platform/win32/unique_name.h"

#include <random>

#include "platform/win32/wide_text.h"

namespace vm {

std::wstring UniqueSuffix() {
    static constexpr wchar_t kCharacters[] =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread seeds its own generator once from random_device, so calls from different threads
    // share no generator state.
    thread_local std::mt19937 generator{std::random_device{}()};
    // 0 to 61 covers the 62 letters and digits of kCharacters and never reaches its terminating
    // null.
    std::uniform_int_distribution<int> pick(0, 61);
    std::wstring suffix(6, L'0');
    for (wchar_t& c : suffix)
        c = kCharacters[pick(generator)];
    return suffix;
}

std::string Utf8FromSystemPath(const std::wstring& path) {
    return Utf8Text(path);
}

}  // namespace vm
