/*
 * Instantiates the sorted folder-record array once, matching its extern declaration, and fills
 * attribute records from file queries.
 */
#include "engine/folder_array.h"

namespace vm {

template class CSortedPathArray<CFolderInfo>;

FolderAttributeData FolderAttributeData::FromFileInfo(const FileInfo& info) {
    // creationTime is not set here and keeps its default.
    FolderAttributeData data;
    data.attributes = info.attributes;
    data.mode = info.mode;
    data.lastAccessTime = info.lastAccess;
    data.lastWriteTime = info.lastWrite;
    data.size = info.size;
    return data;
}

}  // namespace vm
