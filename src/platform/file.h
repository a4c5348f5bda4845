#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

class CDirectoryHandle;

// One open file. Move-only; the destructor does what Abort does.
//
// Besides plain reading and writing it offers an atomic replace: the bytes go
// to a temporary file beside the target, and only Commit puts them under the
// target's name in one step. Until then, and whenever anything fails, the old
// file stays exactly as it was.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Every Open aborts a file that is open first.
    bool OpenRead(const std::string& path);
    // Read access to a regular file of at most `maxSize` bytes. Anything
    // else fails at once, without waiting for a writer of a FIFO or reading
    // a device: err::kIsDirectory, err::kNotRegularFile or err::kFileTooLarge.
    bool OpenReadRegular(const std::string& path, std::int64_t maxSize);
    // Creates or truncates the file for writing.
    bool OpenWrite(const std::string& path);
    // Creates a new file for writing; fails with err::kFileExists when the
    // name is taken (also by a symbolic link).
    bool OpenCreateNew(const std::string& path);
    // OpenCreateNew for the entry `name` of the open directory `directory`,
    // reached through the directory rather than its path. Whatever holds the
    // name already, a symbolic link included, gives err::kFileExists and is
    // left as it is.
    bool OpenCreateNewAt(const CDirectoryHandle& directory, std::string_view name);
    // Opens for writing a temporary file that Commit turns into `path`.
    // An existing target keeps its permission bits and, as far as the
    // system allows, its owner; a new one gets 0666 less the umask. When
    // `path` is a symbolic link, the file it points to is replaced and the
    // link kept. A target that may not be written is refused as OpenWrite
    // would refuse it.
    bool OpenReplace(const std::string& path);

    bool IsOpen() const { return fd_ >= 0; }
    bool IsReplacing() const { return !tempPath_.empty(); }

    // Reads up to `size` bytes, fewer only at the end of the file. -1 on an
    // error.
    std::ptrdiff_t Read(char* buffer, size_t size);
    // Writes all bytes, however many calls the system needs for them.
    bool Write(std::string_view bytes);
    bool Seek(std::int64_t position);
    // -1 when the file is not open or the system fails to tell.
    std::int64_t Position() const;
    std::int64_t Length() const;

    // Replace mode: flushes the temporary file to the disk and renames it
    // over the target. Refused (and the temporary file removed) when a write
    // has failed. Otherwise the same as Close.
    bool Commit();
    // Commits in replace mode. False (with LastError) when the system
    // reports a failure; the file is closed either way.
    bool Close();
    // Closes without reporting anything; in replace mode the temporary file
    // is removed and the target left untouched. LastError is kept.
    void Abort();

    // errno of the last failed operation (0 when none failed since opening).
    int LastError() const { return lastError_; }

private:
    bool Open(const std::string& path, int flags);
    bool Fail(int code);
    // Aborts what is open and forgets the last error, before an open.
    void Restart();
    // Closes the open file. Returns 0 or the system error code.
    int CloseFile();
    // Replace mode: flushes the temporary file to the disk, closes it and
    // renames it over the target. Returns 0 or the system error code.
    int ReplaceTarget();
    // Replace mode: deletes the temporary file.
    void RemoveTemporary() const;

    int fd_ = -1;
    int lastError_ = 0;
    bool writeFailed_ = false;
    std::string tempPath_;    // replace mode only
    std::string targetPath_;  // replace mode only: the file Commit replaces
};

// Up to `size` bytes from the start of the regular file `path`, read with
// one call; empty when it cannot be read or is no regular file. A symbolic
// link at the end of the path is not followed, and opening a FIFO does not
// wait for a writer.
std::string ReadFileStart(const std::string& path, size_t size);
// ReadFileStart for the entry `name` of the open directory `directory`.
std::string ReadFileStartAt(const CDirectoryHandle& directory, std::string_view name, size_t size);

}  // namespace vm
