#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sorted_path_array.h"
#include "platform/file_system.h"

namespace vm {

// One alternate data stream of a folder (an extended attribute on POSIX).
struct STREAMINFO {
    std::string Name;  // Windows: with its leading colon, without ":$DATA"
    std::uint64_t Size = 0;
};

// The standard attribute record of a folder.
struct FolderAttributeData {
    std::uint32_t attributes = 0;  // attr:: bits
    std::uint32_t mode = 0;        // POSIX permission bits (07777)
    FileTime creationTime;         // zero where the file system keeps none
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    std::int64_t size = 0;

    static FolderAttributeData FromFileInfo(const FileInfo& info);
};

// One source or target folder.
struct CFolderInfo {
    std::string Path;  // with trailing separator
    FolderAttributeData AttributeData;
    bool Valid = false;  // the attribute query succeeded
    std::vector<STREAMINFO> Streams;
};

extern template class CSortedPathArray<CFolderInfo>;

// CFolderInfo records sorted by path under the platform's path comparison.
class CFolderArray : public CSortedPathArray<CFolderInfo> {
public:
    using CSortedPathArray<CFolderInfo>::CSortedPathArray;
};

}  // namespace vm
