// The parts of CFile that are the same on every system.

#include "platform/file.h"

#include <utility>

namespace vm {

CFile::~CFile() {
    Abort();
}

CFile::CFile(CFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lastError_(other.lastError_),
      writeFailed_(other.writeFailed_),
      tempPath_(std::exchange(other.tempPath_, {})),
      targetPath_(std::exchange(other.targetPath_, {})) {}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        Abort();
        fd_ = std::exchange(other.fd_, -1);
        lastError_ = other.lastError_;
        writeFailed_ = other.writeFailed_;
        tempPath_ = std::exchange(other.tempPath_, {});
        targetPath_ = std::exchange(other.targetPath_, {});
    }
    return *this;
}

bool CFile::Fail(int code) {
    lastError_ = code;
    return false;
}

}  // namespace vm
