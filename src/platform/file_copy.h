#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Copies the regular file `source` to `target`, replacing an existing target
// file (also a read-only one) or a symbolic link of that name (the link
// itself, never the file it points to). The copy gets the source's contents,
// last-write time, permission bits (without set-user-ID, set-group-ID and
// sticky bits) and, as far as the target's file system can hold them, its
// extended attributes of the "user." namespace. The target changes only when
// the whole copy succeeded: on any failure or cancel the old target stays as
// it was and no temporary file remains.
//
// A symbolic link as `source` is refused (ELOOP), as is a directory (EISDIR)
// or any other file that is not a regular file (EINVAL). Returns 0, the
// system error code (errno) or err::kCancelled when the callback asked to
// stop. An empty callback lets the copy run to its end.
int CopyFileWithProgress(const std::string& source, const std::string& target,
                         const CopyProgressCallback& progress, const CopyOptions& options = {});

// Deletes the temporary copies (regular files only) that interrupted copies
// left in `directory`. Returns 0, or the first system error code of listing
// the directory or deleting one of them; a failed deletion does not keep the
// others from going.
int RemoveStaleTemporaryCopies(const std::string& directory);

}  // namespace vm
