#include "engine/folder_info_reader.h"

#include <utility>
#include <vector>

namespace vm {

namespace {

void ReadStreams(CFolderInfo& folder) {
    std::vector<StreamInfo> streams;
    // A folder whose streams cannot be read simply has none.
    if (ListStreams(folder.Path, streams) != 0)
        return;
    folder.Streams.reserve(streams.size());
    for (StreamInfo& stream : streams)
        folder.Streams.push_back(STREAMINFO{std::move(stream.name), stream.size});
}

}  // namespace

CFolderInfo ReadFolderInfo(const std::string& path) {
    FileInfo info;
    if (QueryFileInfo(path, info) != 0) {
        CFolderInfo folder;
        folder.Path = path;
        return folder;
    }
    return FolderInfoOf(path, info);
}

CFolderInfo FolderInfoOf(const std::string& path, const FileInfo& info) {
    CFolderInfo folder;
    folder.Path = path;
    folder.AttributeData = FolderAttributeData::FromFileInfo(info);
    folder.Valid = true;
    ReadStreams(folder);
    return folder;
}

}  // namespace vm
