// The parts of directory handles and listings that are the same on every
// system.

#include "platform/file_system.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// An odd second with the last nanosecond before the next: every coarser
// step cuts something off it, a 2-second step a whole second more.
constexpr FileTime kProbeTime{1'000'000'001, 999'999'999};
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// The coarsest step file systems keep times in (FAT).
constexpr std::int64_t kCoarsestStep = 2 * kNanosecondsPerSecond;

}  // namespace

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

int MeasureTimeStep(const std::string& directory, const std::string& name,
                    std::int64_t& nanoseconds) {
    const PathStyle style = PathStyle::Native();
    std::string path = directory;
    if (!path.empty() && !style.IsSeparator(path.back()))
        path += style.separator;
    path += name;
    CFile file;
    if (!file.OpenCreateNew(path))
        return file.LastError();
    file.Close();
    FileInfo info;
    int error = SetLastWriteTime(path, kProbeTime);
    if (error == 0)
        error = QueryFileInfo(path, info);
    const int removeError = RemoveFile(path);
    if (error != 0)
        return error;
    const std::int64_t cut = (kProbeTime.seconds - info.lastWrite.seconds) * kNanosecondsPerSecond +
                             (kProbeTime.nanoseconds - info.lastWrite.nanoseconds);
    nanoseconds = std::clamp<std::int64_t>(cut + 1, 1, kCoarsestStep);
    return removeError;
}

}  // namespace vm
