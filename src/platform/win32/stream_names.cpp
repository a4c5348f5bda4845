/*
 * Converts between the stream names callers use and the system's own stream form. StreamSuffix
 * builds the ":name" suffix that is appended to a file's path. NamedStreamsOf walks the raw answer
 * of a stream query and turns it into names and sizes.
 */
#include "platform/win32/stream_names.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/error_codes.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

constexpr std::wstring_view kDataSuffix = L":$DATA";

}  // namespace

int StreamSuffix(const std::string& name, std::wstring& suffix) {
    // The leading colon is optional, so "x" and ":x" both give ":x", while "x:$DATA" is refused
    // for its second colon.
    const std::string_view bare =
        std::string_view(name).substr(!name.empty() && name.front() == ':' ? 1 : 0);
    if (bare.empty() || bare.find_first_of("\\/:") != std::string_view::npos)
        return err::kInvalidArgument;
    suffix = WideText(":" + std::string(bare));
    return 0;
}

std::vector<StreamInfo> NamedStreamsOf(const unsigned char* answer, std::size_t size) {
    std::vector<StreamInfo> streams;
    constexpr std::size_t kHeader = offsetof(FILE_STREAM_INFO, StreamName);
    for (std::size_t offset = 0; offset + kHeader <= size;) {
        FILE_STREAM_INFO entry;
        // Only the fixed header is copied into a local record, so the answer's bytes need no
        // particular alignment.
        std::memcpy(&entry, answer + offset, kHeader);
        // A name longer than the bytes left would be read past the end of the answer.
        if (entry.StreamNameLength > size - offset - kHeader)
            break;
        std::wstring name(entry.StreamNameLength / sizeof(wchar_t), L'\0');
        std::memcpy(name.data(), answer + offset + kHeader, name.size() * sizeof(wchar_t));
        // For example, ":notes:$DATA" becomes ":notes", and the unnamed stream "::$DATA" becomes
        // ":", which is skipped.
        if (name.ends_with(kDataSuffix))
            name.erase(name.size() - kDataSuffix.size());
        if (!name.empty() && name != L":")
            streams.push_back(
                {Utf8Text(name), static_cast<std::uint64_t>(entry.StreamSize.QuadPart)});
        // A zero offset marks the last record of the chain.
        if (entry.NextEntryOffset == 0)
            break;
        offset += entry.NextEntryOffset;
    }
    return streams;
}

}  // namespace vm
