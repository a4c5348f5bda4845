#pragma once

#include <errno.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace vm {

// Folder streams are the extended attributes of the "user." namespace.
inline constexpr std::string_view kUserNamespace = "user.";

inline bool IsUserStreamName(const std::string& name) {
    return name.size() > kUserNamespace.size() && name.starts_with(kUserNamespace);
}

// A file system without extended attributes answers with one of these.
inline bool NoExtendedAttributes(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// Appends the streams among the NUL-separated attribute `names`, each with
// the size `sizeOf(name)` gives; one that is gone meanwhile (a negative
// size) is left out.
template <class SizeOf>
void AppendUserStreams(const std::string& names, std::vector<StreamInfo>& streams, SizeOf sizeOf) {
    for (size_t pos = 0; pos < names.size();) {
        const size_t end = names.find('\0', pos);
        std::string name = names.substr(pos, end - pos);
        pos = end == std::string::npos ? names.size() : end + 1;
        if (!IsUserStreamName(name))
            continue;
        const ssize_t size = sizeOf(name);
        if (size >= 0)
            streams.push_back(StreamInfo{std::move(name), static_cast<std::uint64_t>(size)});
    }
}

}  // namespace vm
