// The parts of CFile that are the same on every system.

#include "platform/file.h"

#include <utility>

namespace vm {

CFile::~CFile() {
    // The destructor runs Abort, so in replace mode a CFile dropped without Commit deletes its
    // temporary file and leaves the target untouched.
    Abort();
}

// The source is left with fd_ -1 and empty paths, so its own destructor closes nothing and deletes
// no temporary file.
CFile::CFile(CFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lastError_(other.lastError_),
      writeFailed_(other.writeFailed_),
      tempPath_(std::exchange(other.tempPath_, {})),
      targetPath_(std::exchange(other.targetPath_, {})) {}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        // This object's own descriptor and temporary file are released first, since the fields are
        // overwritten just below.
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

void CFile::Restart() {
    Abort();
    lastError_ = 0;
    writeFailed_ = false;
}

bool CFile::Commit() {
    // Close and Commit hand off to each other only on opposite IsReplacing results, so this call
    // cannot loop back.
    if (!IsReplacing())
        return Close();
    // A file cut short must never take the place of a whole one.
    if (writeFailed_) {
        Abort();
        return false;
    }
    if (const int rc = ReplaceTarget(); rc != 0) {
        lastError_ = rc;
        Abort();
        return false;
    }
    // Clearing both paths ends replace mode, so a later Abort or the destructor leaves the file
    // now under the target's name alone.
    tempPath_.clear();
    targetPath_.clear();
    return true;
}

bool CFile::Close() {
    if (IsReplacing())
        return Commit();
    // With nothing open, closing again reports success.
    if (fd_ < 0)
        return true;
    if (const int rc = CloseFile(); rc != 0)
        return Fail(rc);
    return true;
}

void CFile::Abort() {
    if (fd_ >= 0)
        CloseFile();
    if (IsReplacing()) {
        RemoveTemporary();
        tempPath_.clear();
        targetPath_.clear();
    }
}

}  // namespace vm
