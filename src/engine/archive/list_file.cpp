/*
 * Owns one temporary file of quoted names, one per line, whose path stays in path_ until Remove
 * deletes it; Create and the destructor both call Remove first, so each object holds at most one
 * such file.
 */
#include "engine/archive/list_file.h"

#include <cstdio>

#include "base/utf8_file.h"
#include "platform/temp_directory.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

constexpr std::string_view kPrefix = "vms";

}  // namespace

bool IsListFileSafe(std::string_view name) {
    return name.find_first_of("\"\r\n") == std::string_view::npos && IsValidUtf8(name);
}

CListFile::~CListFile() {
    Remove();
}

bool CListFile::Create(const std::vector<std::string>& names) {
    Remove();
    if (CreateTempFile(kPrefix, path_) != 0) {
        path_.clear();
        return false;
    }
    CUTF8File file;
    bool written = file.OpenWrite(path_);
    std::string line;
    for (size_t i = 0; written && i < names.size(); ++i) {
        line.assign("\"").append(names[i]).append("\"");
        written = file.WriteRawLine(line);
    }
    // Close runs even after a failed write, so the file is closed before Remove deletes it.
    written = file.Close() && written;
    if (!written)
        Remove();
    return written;
}

void CListFile::Remove() {
    if (!path_.empty())
        std::remove(path_.c_str());
    path_.clear();
}

}  // namespace vm
