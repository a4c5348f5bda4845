#pragma once

#include <cstdint>
#include <string>

#include "engine/shared_string.h"
#include "engine/sorted_path_array.h"
#include "job/date_time.h"
#include "platform/error_codes.h"

namespace vm {

class CFilePacker;

// One file (or directory) of a run.
struct ENTRY {
    // Source path (backup set, copy list, access errors), target path
    // (delete lists) or archive file path (archive list). Shared by the
    // copies of the entry in other lists.
    CSharedString Path;
    CDateTime Time;  // last-write time in local time
    std::int64_t Size = 0;
    // Target state (backup lists) or source state (cleanup lists); 0 when
    // first recorded.
    std::int32_t State = 0;
    // System error code of the last operation on the entry, or an archive
    // result code. kCancelled marks an entry that was never processed.
    std::int32_t Result = err::kCancelled;
    // The archive the entry belongs to (compressed jobs); owned only by the
    // entries of the archive list.
    CFilePacker* Packer = nullptr;
};

extern template class CSortedPathArray<ENTRY>;

// ENTRY records sorted by path under the platform's path comparison.
class CFileArray : public CSortedPathArray<ENTRY> {
public:
    using CSortedPathArray<ENTRY>::CSortedPathArray;
};

}  // namespace vm
