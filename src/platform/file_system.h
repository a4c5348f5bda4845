#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// File attribute bits with the values the rest of the program (filters,
// folder records, logs) works with. On POSIX only some of them can occur.
namespace attr {
inline constexpr std::uint32_t kReadOnly = 0x1;  // owner has no write permission
inline constexpr std::uint32_t kHidden = 0x2;    // name starts with '.'
inline constexpr std::uint32_t kSystem = 0x4;    // never on POSIX
inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kArchive = 0x20;        // never on POSIX
inline constexpr std::uint32_t kReparsePoint = 0x400;  // symbolic link
}  // namespace attr

enum class EntryType : std::uint8_t { kFile, kDirectory, kSymlink, kOther };

// A point in time as seconds and nanoseconds since 1970-01-01 00:00:00 UTC.
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;

    bool operator==(const FileTime&) const = default;
};

// What one query of a directory entry or path yields. Symbolic links are
// never followed: a link is reported as itself.
struct FileInfo {
    EntryType type = EntryType::kOther;
    std::uint32_t attributes = 0;  // attr:: bits
    std::uint32_t mode = 0;        // permission bits (07777)
    // Bytes of a file, or of a symbolic link's text; 0 for anything else.
    std::int64_t size = 0;
    FileTime lastWrite;
    FileTime lastAccess;
};

// One entry of a directory listing. `statError` is not 0 when the entry was
// listed but its details could not be read (for example in a directory that
// may be read but not searched); `info` then holds only the type, as far as
// the listing told it, and the name-derived attributes.
struct DirEntry {
    std::string name;
    FileInfo info;
    int statError = 0;
};

// Receives each entry of a listing ("." and ".." never); returns false to end
// the listing early. The entry is reused for the next one.
using DirEntryCallback = std::function<bool(const DirEntry&)>;

// A directory held open by its descriptor. Sub-directories are opened
// relative to it, so trees deeper than the longest path the system accepts
// can be walked. Move-only.
class CDirectoryHandle {
public:
    CDirectoryHandle() = default;
    ~CDirectoryHandle();
    CDirectoryHandle(CDirectoryHandle&& other) noexcept;
    CDirectoryHandle& operator=(CDirectoryHandle&& other) noexcept;
    CDirectoryHandle(const CDirectoryHandle&) = delete;
    CDirectoryHandle& operator=(const CDirectoryHandle&) = delete;

    // Opens a directory by path (a symbolic link as the last part is
    // followed). Returns 0 or the system error code.
    int Open(const std::string& path);
    // Opens the sub-directory `name` of this directory into `sub`. A symbolic
    // link is refused unless `followSymlink` is set.
    int OpenSub(std::string_view name, CDirectoryHandle& sub, bool followSymlink = false) const;
    // Opens the sub-directory `name` into `sub`, creating it when it is
    // missing. A symbolic link of that name is never followed: it lies
    // inside the caller's tree and is replaced by a new directory. Anything
    // else in the way gives ENOTDIR; "." and ".." give EINVAL. A new
    // directory is private to its owner (POSIX mode 0700) until the caller
    // gives it its final permissions.
    int OpenOrCreateSub(std::string_view name, CDirectoryHandle& sub) const;
    // Opens the directory that holds this one ("..") into `parent`.
    int OpenParent(CDirectoryHandle& parent) const;

    bool IsOpen() const { return dir_ != nullptr; }
    // The descriptor on POSIX; on Windows a number that is not negative
    // while the handle is open.
    int Descriptor() const;
    // The platform layer's own record of the open directory (a DIR* on
    // POSIX); null when closed.
    void* NativeHandle() const { return dir_; }
    void Close();

    // Lists the directory from its start. Returns 0, or the error code when
    // reading the listing failed part way (the entries seen so far count).
    int List(const DirEntryCallback& onEntry) const;
    int List(std::vector<DirEntry>& entries) const;
    // Lists only the names, without querying any entry (cheap); the callback
    // returns false to stop.
    int ListNames(const std::function<bool(std::string_view name)>& onName) const;
    // Lists the names with their types as the listing tells them (cheap):
    // an entry is queried only where the file system leaves its type open,
    // and one that cannot be queried then comes as kOther.
    int ListNamesAndTypes(
        const std::function<bool(std::string_view name, EntryType type)>& onEntry) const;

    // Details of the entry `name` of this directory, or of the directory
    // itself for ".". Returns 0 or the system error code.
    int QueryInfo(std::string_view name, FileInfo& info) const;
    // SetReadOnly for the entry `name` of this directory; a symbolic link
    // is refused rather than the file it points to changed.
    int SetReadOnly(std::string_view name, bool readOnly) const;
    // The text of the symbolic link `name` of this directory (EINVAL for
    // anything else).
    int ReadLink(std::string_view name, std::string& text) const;

private:
    void* dir_ = nullptr;  // DIR*; on Windows the handle and its path
};

// Every operation below returns 0 or the system error code (errno). Paths
// may end in '/'.

// Lists one directory through one open descriptor. Returns 0 or the system
// error code of opening or reading it.
int ListDirectory(const std::string& path, const DirEntryCallback& onEntry);
int ListDirectory(const std::string& path, std::vector<DirEntry>& entries);

// Details of a path without following a symbolic link at its end. A trailing
// '/' does not make the link be followed.
int QueryFileInfo(const std::string& path, FileInfo& info);
// The text of the symbolic link `path` (EINVAL when it is no link). A
// trailing '/' does not make a link be followed.
int ReadSymlink(const std::string& path, std::string& text);

int SetLastWriteTime(const std::string& path, FileTime lastWrite);
int SetFileTimes(const std::string& path, FileTime lastAccess, FileTime lastWrite);
// Sets the permission bits; refuses a symbolic link rather than change the
// file it points to.
int SetPermissions(const std::string& path, std::uint32_t mode);
// Read-only on: every write permission is taken away. Off: the owner gets
// write permission back.
int SetReadOnly(const std::string& path, bool readOnly);

// (These names differ from the Windows API's, whose macros would rename them.)
// Creates one directory level; an existing one is an error (EEXIST).
// Directories created here are never writable for others (POSIX mode 0755
// at most).
int MakeDirectory(const std::string& path);
// Creates every missing level below the root, as MakeDirectory does. A
// level that already exists as a directory counts as success; anything
// else in the way ends the walk with its error code.
int CreatePath(const std::string& path);
int RemoveEmptyDirectory(const std::string& path);
// Deletes a file or a symbolic link, never a directory. A read-only file is
// refused with EACCES, as deleting it needs the caller's explicit say-so
// (clear read-only first).
int RemoveFile(const std::string& path);
// Renames, replacing an existing file of the new name in one step.
int RenamePath(const std::string& from, const std::string& to);
// Creates the file `name` in `directory` for writing and deletes it again:
// whether new files can be written there. Returns 0 or the error code.
int WriteProbe(const std::string& directory, const std::string& name);

// The step in nanoseconds in which the file system holding `directory` keeps
// last-write times: 1 on ext4, btrfs or tmpfs, 100 on NTFS, 10 000 000 on
// exFAT, 1 000 000 000 on ext4 with small inodes, 2 000 000 000 on FAT. It
// is measured on a file `name` created there, given a time and deleted
// again; a file system that keeps the time or rounds it up gives 1, as its
// copies never look older than their sources. Returns 0 or the system error
// code.
int MeasureTimeStep(const std::string& directory, const std::string& name,
                    std::int64_t& nanoseconds);

// The extended attributes of the "user." namespace stand for a folder's
// alternate data streams. Names are full attribute names ("user.comment").
struct StreamInfo {
    std::string name;
    std::uint64_t size = 0;
};

// A file system without extended attributes gives an empty list and 0.
int ListStreams(const std::string& path, std::vector<StreamInfo>& streams);
int ReadStream(const std::string& path, const std::string& name, std::string& data);
int WriteStream(const std::string& path, const std::string& name, std::string_view data);
int RemoveStream(const std::string& path, const std::string& name);

}  // namespace vm
