/*
 * Replaces a file's whole content by writing the bytes to a new temporary file beside the target,
 * flushing and closing it, optionally marking it read-only, then moving it over the target with a
 * replacing move. FileHandle closes the temporary file on every early return. Any failure after
 * the temporary file exists deletes it, so no half-written file is left behind. Errors come back
 * as Windows error codes, and 0 means success.
 */
#include "platform/whole_file_writer.h"

#include <windows.h>

#include <algorithm>

#include "platform/error_codes.h"
#include "platform/guid.h"
#include "platform/win32/wide_text.h"

namespace vm {
namespace {

// Closes a file handle when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // False when closing failed.
    bool Close() {
        if (handle_ == INVALID_HANDLE_VALUE)
            return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

int WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a DWORD length, so large buffers go in chunks of at most 1 GiB; a short
        // write advances only by the bytes written, and the loop goes on.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1U << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return static_cast<int>(::GetLastError());
        bytes.remove_prefix(written);
    }
    return 0;
}

int LastError() {
    return static_cast<int>(::GetLastError());
}

}  // namespace

int WriteWholeFile(const std::string& path, std::string_view bytes, std::uint32_t mode) {
    const size_t separator = path.find_last_of("\\/");
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    // A path ending in a separator names no file, e.g. "C:\dir\".
    if (name.empty())
        return err::kIsDirectory;
    const std::wstring target = WideText(path);
    // A unique name beside the target: a fresh GUID's digits.
    std::string suffix = NewGuidText();
    // Characters 1 to 8 of the GUID text become the suffix; a text of 9 characters or fewer falls
    // back to "tmp".
    suffix = suffix.size() > 9 ? suffix.substr(1, 8) : "tmp";
    const std::wstring temporary = WideText(path + "." + suffix + ".tmp");
    // Share mode 0 and CREATE_NEW make the temporary file exclusive, and creation fails if the
    // name already exists.
    FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return LastError();
    int error = WriteAll(file.Get(), bytes);
    if (error == 0 && !::FlushFileBuffers(file.Get()))
        error = LastError();
    // The result of closing is checked as well, and the first error seen is the one kept.
    if (!file.Close() && error == 0)
        error = LastError();
    // Windows knows no permission bits; a mode without the owner's write
    // permission makes the file read-only.
    if (error == 0 && (mode & 0200) == 0 &&
        !::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY))
        error = LastError();
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    if (error == 0 && !::MoveFileExW(temporary.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = LastError();
    // The read-only attribute is cleared first because DeleteFileW cannot remove a read-only file.
    if (error != 0) {
        ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(temporary.c_str());
    }
    return error;
}

}  // namespace vm
