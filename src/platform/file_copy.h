#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/directory_chain.h"

namespace vm {

// What a copy's progress callback asks the copy to do next.
enum class CopyProgress : std::uint8_t { kContinue, kStop };

// Receives the file's size and the bytes copied so far: once before the
// first byte and after every chunk. The size is never below the bytes copied
// (a file that grows while it is copied reports its real size). The callback
// may block, for example while a run is paused. kStop cancels the copy.
using CopyProgressCallback =
    std::function<CopyProgress(std::int64_t totalSize, std::int64_t bytesCopied)>;

struct CopyOptions {
    // Lets a copy of an encrypted file be stored unencrypted. POSIX file
    // systems have no per-file encryption a copy could drop, so it changes
    // nothing there.
    bool allowDecryption = false;
    // Bytes copied between two progress reports.
    std::size_t chunkSize = std::size_t{8} << 20;
};

// A copy is written under a hidden temporary name in the target's directory,
// "." + name + kTemporaryCopyMarker + six letters or digits, and renamed over
// the target only once it is complete. Such names are never backup content;
// one that is still there belongs to a copy that was interrupted.
inline constexpr std::string_view kTemporaryCopyMarker = ".vmtmp-";

// Whether a directory entry's name has the form of a temporary copy.
bool IsTemporaryCopyName(std::string_view name);

// A complete copy under its temporary name, not yet in its target's place.
// Unless it was published, the temporary file is deleted when the object
// goes.
class CPendingCopy {
public:
    CPendingCopy() = default;
    CPendingCopy(CPendingCopy&& other) noexcept;
    CPendingCopy& operator=(CPendingCopy&& other) noexcept;
    ~CPendingCopy();

    // The copy's open file, or -1 once it is closed.
    int Descriptor() const { return fd_; }
    // The file system that holds the copy.
    std::uint64_t Device() const { return device_; }
    // The bytes the copy holds.
    std::int64_t Size() const { return size_; }

    // Closes the file. Returns 0 or the system error code.
    int Close();
    // Writes the copy's data and attributes to the disk (the file must be
    // open). Returns 0 or the system error code.
    int Flush() const;
    // Writes the data of every file of the copy's file system to the disk
    // (the file must be open), where the system offers that; elsewhere the
    // copy's own (Windows flushes every copy when it closes it). Returns 0
    // or the system error code.
    int FlushFileSystem() const;
    // Closes the file if it is open and renames the copy over its target,
    // within the directory that holds both. Returns 0 or the system error
    // code; after a failure the temporary file is still deleted when the
    // object goes.
    int Publish();

private:
    friend int WriteTemporaryCopyAt(const std::string& source, const SharedDirectory& directory,
                                    std::string_view name, const CopyProgressCallback& progress,
                                    const CopyOptions& options, CPendingCopy& copy);
    friend int WriteTemporaryLinkAt(const std::string& text, const SharedDirectory& directory,
                                    std::string_view name, CPendingCopy& copy);
    void Discard();
    // Renames the closed copy over its target within their directory.
    // Returns 0 or the system error code.
    int RenameOverTarget() const;

    int fd_ = -1;
    SharedDirectory directory_;
    std::string temporaryName_;  // empty once nothing is left to delete
    std::string name_;
    std::uint64_t device_ = 0;
    std::int64_t size_ = 0;
};

// Writes the copy of the regular file `source` that is to replace `target`
// under a temporary name beside `target` and leaves it, open, in `copy`.
// The copy gets the source's contents, last-write time, permission bits
// (without set-user-ID, set-group-ID and sticky bits) and, as far as the
// target's file system can hold them, its extended attributes of the
// "user." namespace. Nothing is flushed to the disk yet (the write-back of a
// file larger than one chunk is only started). On any failure or cancel no
// temporary file remains.
//
// A symbolic link as `source` is refused (ELOOP), as is a directory (EISDIR)
// or any other file that is not a regular file (EINVAL). Returns 0, the
// system error code (errno) or err::kCancelled when the callback asked to
// stop. An empty callback lets the copy run to its end.
int WriteTemporaryCopy(const std::string& source, const std::string& target,
                       const CopyProgressCallback& progress, const CopyOptions& options,
                       CPendingCopy& copy);
// The same for the target `name` in the open `directory`: the temporary
// file is created there without following a symbolic link, and the copy is
// later renamed within that directory, so no link on the way to the target
// can lead the copy elsewhere. `name` must be a single name (EINVAL).
int WriteTemporaryCopyAt(const std::string& source, const SharedDirectory& directory,
                         std::string_view name, const CopyProgressCallback& progress,
                         const CopyOptions& options, CPendingCopy& copy);

// Creates the copy of a symbolic link: a link with the text `text` under a
// temporary name in `directory`, to be renamed over the target `name` like
// a file copy. Its descriptor is the directory's, whose flush writes the
// link to the disk; its size is the text's. Returns 0 or the system error
// code.
int WriteTemporaryLinkAt(const std::string& text, const SharedDirectory& directory,
                         std::string_view name, CPendingCopy& copy);

// Copies `source` to `target` as WriteTemporaryCopy does, flushes the copy
// to the disk and renames it over the target, replacing an existing target
// file (also a read-only one) or a symbolic link of that name (the link
// itself, never the file it points to). The target changes only when the
// whole copy succeeded: on any failure or cancel the old target stays as it
// was and no temporary file remains. Returns as WriteTemporaryCopy does, or
// the system error code of the flush or the rename.
int CopyFileWithProgress(const std::string& source, const std::string& target,
                         const CopyProgressCallback& progress, const CopyOptions& options = {});

// Deletes the temporary copies (regular files and links) that interrupted copies
// left in `directory`, except those whose name `keep` accepts. Returns 0, or
// the first system error code of listing the directory or deleting one of
// them; a failed deletion does not keep the others from going.
using TemporaryNameFilter = std::function<bool(std::string_view name)>;
int RemoveStaleTemporaryCopies(const std::string& directory, const TemporaryNameFilter& keep = {});
int RemoveStaleTemporaryCopies(const CDirectoryHandle& directory,
                               const TemporaryNameFilter& keep = {});

}  // namespace vm
