// The parts of CPendingCopy that are the same on every system.

#include "platform/file_copy.h"

#include <utility>

namespace vm {

CPendingCopy::CPendingCopy(CPendingCopy&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      directory_(std::move(other.directory_)),
      temporaryName_(std::exchange(other.temporaryName_, {})),
      name_(std::move(other.name_)),
      device_(other.device_),
      size_(other.size_) {}

CPendingCopy& CPendingCopy::operator=(CPendingCopy&& other) noexcept {
    if (this != &other) {
        Discard();
        fd_ = std::exchange(other.fd_, -1);
        directory_ = std::move(other.directory_);
        temporaryName_ = std::exchange(other.temporaryName_, {});
        name_ = std::move(other.name_);
        device_ = other.device_;
        size_ = other.size_;
    }
    return *this;
}

CPendingCopy::~CPendingCopy() {
    Discard();
}

}  // namespace vm
