#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vm {

// The suffix that names the stream `name` of a file (":name"; the colon in
// front is optional). A name that could reach anything but a named data
// stream of that one file is refused with err::kInvalidArgument: empty, a
// separator, or a further colon (a stream type, as in
// ":x:$INDEX_ALLOCATION").
int StreamSuffix(const std::string& name, std::wstring& suffix);

// The named streams in the answer of the stream query (a chain of
// FILE_STREAM_INFO records in `size` bytes) as ":name" and size; the
// unnamed data stream is the file's content and left out. A record that
// would reach past the answer ends the list.
std::vector<StreamInfo> NamedStreamsOf(const unsigned char* answer, std::size_t size);

}  // namespace vm
