// The parts of CDirectoryHandle that are the same on every system.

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

}  // namespace vm
