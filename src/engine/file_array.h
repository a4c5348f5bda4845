#pragma once

#include <cstdint>
#include <string>

#include "base/date_time.h"
#include "engine/shared_string.h"
#include "engine/sorted_path_array.h"
#include "platform/error_codes.h"

namespace vm {

class CFilePacker;

// What a backup entry stands for. As wide as the state it shares its 32
// bits with: Windows compilers pack bit fields only of types of one size.
enum class EntryKind : std::uint32_t {
    kFile = 0,
    // A symbolic link, backed up as a link with the same link text: its
    // Time is the link's own, its Size the length of the text.
    kLink = 1,
};

// One file (or directory) of a run.
struct ENTRY {
    // Source path (backup set, copy list, access errors), target path
    // (delete lists) or archive file path (archive list). Shared by the
    // copies of the entry in other lists.
    CSharedString Path;
    CDateTime Time;  // last-write time in local time
    std::int64_t Size = 0;
    // Target state (backup lists) or source state (cleanup lists); 0 when
    // first recorded. The states are small numbers: the kind and the
    // fraction of the time share their 32 bits, so that an entry stays 40
    // bytes.
    std::int32_t State : 6 = 0;
    EntryKind Kind : 2 = EntryKind::kFile;
    // The 100-ns ticks of Time's second (0 to 9 999 999): a file rewritten
    // within the second of its copy is newer than the copy.
    std::uint32_t TimeTicks : 24 = 0;
    // System error code of the last operation on the entry, or an archive
    // result code. kCancelled marks an entry that was never processed.
    std::int32_t Result = err::kCancelled;
    // The archive the entry belongs to (compressed jobs); owned only by the
    // entries of the archive list.
    CFilePacker* Packer = nullptr;
};

static_assert(sizeof(void*) != 8 || sizeof(ENTRY) == 40, "an ENTRY per file adds up");

extern template class CSortedPathArray<ENTRY>;

// ENTRY records sorted by path under the platform's path comparison.
class CFileArray : public CSortedPathArray<ENTRY> {
public:
    using CSortedPathArray<ENTRY>::CSortedPathArray;
};

}  // namespace vm
