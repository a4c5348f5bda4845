/*
 * Answers questions about directories by their identity, the device and inode pair, instead of by
 * path spelling. IsDirectoryAtOrBelow walks up from one directory through ".." by descriptor until
 * it meets the other or the root; StoredPathBelow leaves the same question to StoredPlace records
 * read from both open directories. MountPointsBelow filters the mount table by the canonical form
 * of a directory, which CanonicalPath produces even for paths whose end does not exist yet. The
 * remaining functions return the device and inode of an open handle or of a path.
 */
#include "platform/directory_identity.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/directory_stack.h"
#include "platform/posix/stored_place.h"
#include "platform/posix/unique_descriptor.h"

namespace vm {

namespace {

// O_DIRECTORY makes opening anything but a directory fail; O_CLOEXEC keeps the descriptors out of
// programs this process starts.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool StatOf(int fd, struct stat& st) {
    return fstat(fd, &st) == 0;
}

// An inode number alone repeats across file systems; only the pair with the device identifies a
// file.
bool Same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// Identities, not paths, are compared, so spellings of the same directory through symbolic links
// count as equal.
bool IsDirectoryAtOrBelow(const std::string& inner, const std::string& outer) {
    CUniqueDescriptor outerFd(open(outer.c_str(), kDirectoryFlags));
    struct stat wanted {};
    if (outerFd.Get() < 0 || !StatOf(outerFd.Get(), wanted))
        return false;
    CUniqueDescriptor level(open(inner.c_str(), kDirectoryFlags));
    struct stat current {};
    if (level.Get() < 0 || !StatOf(level.Get(), current))
        return false;
    // Up through ".." until the directory is met or the root (its own
    // parent) is reached.
    for (;;) {
        if (Same(current, wanted))
            return true;
        // Opening ".." through the held descriptor follows the directory's actual parent,
        // whichever path led to it.
        const int parent = openat(level.Get(), "..", kDirectoryFlags);
        struct stat above {};
        if (parent < 0 || !StatOf(parent, above)) {
            if (parent >= 0)
                close(parent);
            return false;
        }
        level.Reset(parent);
        // The root is its own parent, so reaching it without a match means inner lies elsewhere.
        if (Same(above, current))
            return false;
        current = above;
    }
}

// Empty when either directory cannot be opened or its stored place cannot be read; otherwise
// PathBelow decides.
std::optional<std::string> StoredPathBelow(const std::string& inner, const std::string& outer) {
    const CUniqueDescriptor innerFd(open(inner.c_str(), kDirectoryFlags));
    const CUniqueDescriptor outerFd(open(outer.c_str(), kDirectoryFlags));
    StoredPlace innerPlace;
    StoredPlace outerPlace;
    if (innerFd.Get() < 0 || outerFd.Get() < 0 || StoredPlaceOf(innerFd.Get(), innerPlace) != 0 ||
        StoredPlaceOf(outerFd.Get(), outerPlace) != 0) {
        return std::nullopt;
    }
    return PathBelow(innerPlace, outerPlace);
}

std::vector<std::string> MountPointsBelow(const std::string& dir) {
    std::string top = CanonicalPath(dir);
    std::string mountInfo;
    // A canonical path that is not the same directory as dir, for example because dir is missing,
    // gives no answer.
    if (top.empty() || !IsSameDirectory(top, dir) || ReadMountInfo(mountInfo) != 0)
        return {};
    // Both ends get a '/', so top "/mnt/a/" does not match the mount point "/mnt/ab/"; the size
    // check excludes top itself.
    if (top.back() != '/')
        top += '/';
    std::vector<std::string> below;
    for (const MountRecord& mount : MountRecords(mountInfo)) {
        // Looking into an automount point would mount what it stands for;
        // once mounted, that has an entry of its own.
        if (mount.type == "autofs")
            continue;
        std::string point = mount.mountPoint;
        if (point.back() != '/')
            point += '/';
        if (point.size() > top.size() && point.starts_with(top) &&
            std::find(below.begin(), below.end(), point) == below.end()) {
            below.push_back(std::move(point));
        }
    }
    return below;
}

bool IsSameDirectory(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // Both paths must exist and be directories; stat follows symbolic links.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           S_ISDIR(first.st_mode) && S_ISDIR(second.st_mode) && Same(first, second);
}

// Resolves the longest existing leading part with realpath and appends the missing rest unchanged,
// keeping a trailing '/'. With /home/a a link to /data/a and "new" missing, "/home/a/new/x/" gives
// "/data/a/new/x/". Relative or empty paths give an empty result.
std::string CanonicalPath(const std::string& path) {
    if (path.empty() || path.front() != '/')
        return {};
    const bool endsInSeparator = path.back() == '/';
    std::string head = path;
    while (head.size() > 1 && head.back() == '/')
        head.pop_back();
    std::string rest;
    for (;;) {
        std::unique_ptr<char, decltype(&free)> resolved(realpath(head.c_str(), nullptr), &free);
        if (resolved) {
            std::string result = resolved.get();
            if (!rest.empty()) {
                if (result.back() != '/')
                    result += '/';
                result += rest;
            }
            if (endsInSeparator && result.back() != '/')
                result += '/';
            return result;
        }
        const size_t slash = head.rfind('/');
        // Even "/" did not resolve, so nothing does.
        if (slash == std::string::npos || head == "/")
            return {};
        const std::string last = head.substr(slash + 1);
        if (!last.empty())
            rest = rest.empty() ? last : last + "/" + rest;
        // Cutting at a slash in position 0 keeps "/" as the head.
        head.erase(slash == 0 ? 1 : slash);
    }
}

int DirectoryIdentity(const CDirectoryHandle& directory, std::uint64_t& device,
                      std::uint64_t& inode) {
    // EBADF for a closed handle; otherwise fstat's errno on failure.
    if (!directory.IsOpen())
        return EBADF;
    struct stat st {};
    if (fstat(directory.Descriptor(), &st) != 0)
        return errno;
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
}

int PathDirectoryIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
    struct stat st {};
    // stat follows a final symbolic link, so a link reports the identity of its target.
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
}

}  // namespace vm
