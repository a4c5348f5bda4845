/*
 * Builds folder records in two steps: an attribute query, then a stream listing, either by path or
 * through an open directory handle. A failed query gives a record with only the path set and Valid
 * false, and no streams are read. On success the FolderInfoOf overloads fill the attributes, set
 * Valid and call ReadStreams, which receives the listing step as a callable.
 */
#include "engine/folder_info_reader.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/open_directory.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// `list(streams)` lists the folder's streams.
template <class List>
void ReadStreams(CFolderInfo& folder, List list) {
    std::vector<StreamInfo> streams;
    // A folder whose streams cannot be read simply has none.
    if (list(streams) != 0)
        return;
    folder.Streams.reserve(streams.size());
    // Stream names are moved out of the temporary list.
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
    ReadStreams(folder,
                [&path](std::vector<StreamInfo>& streams) { return ListStreams(path, streams); });
    return folder;
}

CFolderInfo FolderInfoOf(const std::string& path, const FileInfo& info,
                         const CDirectoryHandle& folder) {
    CFolderInfo record;
    record.Path = path;
    record.AttributeData = FolderAttributeData::FromFileInfo(info);
    record.Valid = true;
    ReadStreams(record, [&folder](std::vector<StreamInfo>& streams) {
        return ListStreams(folder, streams);
    });
    return record;
}

CFolderInfo ReadFolderInfo(const std::string& path, const CDirectoryHandle& folder) {
    FileInfo info;
    // "." names the open folder itself.
    if (folder.QueryInfo(".", info) != 0) {
        CFolderInfo record;
        record.Path = path;
        return record;
    }
    // The handle knows no name, from which the hidden attribute follows.
    const char separator = PathStyle::Native().separator;
    std::string_view name = path;
    // Trailing separators are stripped first; if no separator remains, rfind gives npos and adding
    // one yields 0, so the whole text is the name. For "/home/u/.cache/" the name is ".cache",
    // which is marked hidden, while "." and ".." are not.
    while (!name.empty() && name.back() == separator)
        name.remove_suffix(1);
    name = name.substr(name.rfind(separator) + 1);
    if (name.size() > 1 && name.front() == '.' && name != "..")
        info.attributes |= attr::kHidden;
    return FolderInfoOf(path, info, folder);
}

}  // namespace vm
