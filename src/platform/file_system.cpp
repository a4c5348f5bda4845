// The parts of directory handles and listings that are the same on every
// system.

#include "platform/file_system.h"

namespace vm {

CDirectoryHandle::~CDirectoryHandle() {
    Close();
}

CDirectoryHandle::CDirectoryHandle(CDirectoryHandle&& other) noexcept : dir_(other.dir_) {
    other.dir_ = nullptr;
}

CDirectoryHandle& CDirectoryHandle::operator=(CDirectoryHandle&& other) noexcept {
    if (this != &other) {
        Close();
        dir_ = other.dir_;
        other.dir_ = nullptr;
    }
    return *this;
}

int ListDirectory(const std::string& path, const DirEntryCallback& onEntry) {
    CDirectoryHandle handle;
    if (const int error = handle.Open(path); error != 0)
        return error;
    return handle.List(onEntry);
}

int ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
    entries.clear();
    CDirectoryHandle handle;
    if (const int error = handle.Open(path); error != 0)
        return error;
    return handle.List(entries);
}

int CDirectoryHandle::List(std::vector<DirEntry>& entries) const {
    entries.clear();
    return List([&entries](const DirEntry& entry) {
        entries.push_back(entry);
        return true;
    });
}

}  // namespace vm
