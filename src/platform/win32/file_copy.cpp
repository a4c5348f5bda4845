#include "platform/file_copy.h"

#include <io.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/copy_target.h"
#include "platform/error_codes.h"
#include "platform/file_system.h"
#include "platform/open_directory.h"
#include "platform/win32/open_directory_record.h"
#include "platform/win32/unique_name.h"
#include "platform/win32/wide_text.h"

namespace vm {

namespace {

// Names longer than this many UTF-16 units are not taken by NTFS.
constexpr std::size_t kMaxName = 255;
constexpr int kAttempts = 100;

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The temporary name of a copy of `name` with a fresh random part.
std::wstring TemporaryName(std::string_view name) {
    std::wstring wide = WideText(name);
    const std::size_t room = kMaxName - 1 - kTemporaryCopyMarker.size() - 6;
    if (wide.size() > room) {
        wide.resize(room);
        // Never cut a surrogate pair in two.
        if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF)
            wide.pop_back();
    }
    return L"." + wide + WideText(kTemporaryCopyMarker) + UniqueSuffix();
}

struct ProgressContext {
    const CopyProgressCallback* progress = nullptr;
    std::int64_t lastDone = 0;  // the bytes of the last report
};

DWORD CALLBACK OnCopyProgress(LARGE_INTEGER totalSize, LARGE_INTEGER transferred, LARGE_INTEGER,
                              LARGE_INTEGER, DWORD, DWORD reason, HANDLE, HANDLE, LPVOID data) {
    auto* context = static_cast<ProgressContext*>(data);
    // The first report (before any byte) is made before the copy starts.
    if (reason != CALLBACK_CHUNK_FINISHED || context->progress == nullptr || !*context->progress)
        return PROGRESS_CONTINUE;
    const std::int64_t done = transferred.QuadPart;
    const std::int64_t total = std::max<std::int64_t>(totalSize.QuadPart, done);
    context->lastDone = done;
    return (*context->progress)(total, done) == CopyProgress::kContinue ? PROGRESS_CONTINUE
                                                                        : PROGRESS_CANCEL;
}

// The volume serial number of an open file: its file system.
std::uint64_t VolumeOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(handle, &info) ? info.dwVolumeSerialNumber : 0;
}

// Opens the finished copy for writing, so that it can be flushed later,
// whatever attributes it took over from its source (`attributes`): a
// read-only copy gets its attribute back through the open handle, whose
// access stays.
int OpenFinishedCopy(const std::wstring& path, DWORD attributes, HANDLE& handle) {
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL))
        return LastSystemError();
    handle = CreateFileW(path.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastSystemError();
    if (readOnly) {
        FILE_BASIC_INFO basic{};
        if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
            basic.FileAttributes = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
        }
    }
    return 0;
}

// Replaces `target` by `temporary`; a read-only file of the target's name
// is replaced as well.
int ReplaceWith(const std::wstring& temporary, const std::wstring& target) {
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    const int error = LastSystemError();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return error;
    SetFileAttributesW(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return 0;
    const int retryError = LastSystemError();
    SetFileAttributesW(target.c_str(), attributes);
    return retryError;
}

}  // namespace

void CPendingCopy::Discard() {
    if (fd_ >= 0)
        _close(std::exchange(fd_, -1));
    if (!temporaryName_.empty() && directory_ != nullptr) {
        int error = 0;
        const std::wstring path = EntryPath(*directory_, temporaryName_, error);
        if (error == 0) {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileW(path.c_str()))
                RemoveDirectoryW(path.c_str());  // a link to a directory
        }
    }
    temporaryName_.clear();
}

int CPendingCopy::Close() {
    if (fd_ < 0)
        return 0;
    // Windows cannot flush a whole file system without administrator
    // rights, so a copy is flushed on its own before it is closed.
    const int flushed = Flush();
    const int closed = _close(std::exchange(fd_, -1)) == 0 ? 0 : err::kIoError;
    return flushed != 0 ? flushed : closed;
}

int CPendingCopy::Flush() const {
    if (fd_ < 0)
        return err::kBadHandle;
    return FlushFileBuffers(HandleOf(fd_)) ? 0 : LastSystemError();
}

int CPendingCopy::FlushFileSystem() const {
    return Flush();
}

int CPendingCopy::RenameOverTarget() const {
    int error = 0;
    const std::wstring from = EntryPath(*directory_, temporaryName_, error);
    const std::wstring to = error == 0 ? EntryPath(*directory_, name_, error) : std::wstring();
    return error != 0 ? error : ReplaceWith(from, to);
}

int WriteTemporaryCopyAt(const std::string& source, const SharedDirectory& directory,
                         std::string_view name, const CopyProgressCallback& progress,
                         const CopyOptions& options, CPendingCopy& copy) {
    copy = CPendingCopy();
    if (const int error = CheckCopyTarget(directory, name); error != 0)
        return error;
    const std::wstring sourcePath = SystemPath(source);
    FileInfo info;
    if (const int error = QueryPathInfo(sourcePath, info); error != 0)
        return error;
    if (info.type == EntryType::kSymlink)
        return err::kIsSymlink;
    if (info.type == EntryType::kDirectory)
        return err::kIsDirectory;
    if (info.type != EntryType::kFile)
        return err::kInvalidArgument;

    if (progress && progress(info.size, 0) != CopyProgress::kContinue)
        return err::kCancelled;
    // CopyFileEx takes the data, the alternate data streams, the attributes
    // and the last-write time along.
    ProgressContext context{&progress};
    const DWORD flags = COPY_FILE_FAIL_IF_EXISTS |
                        (options.allowDecryption ? COPY_FILE_ALLOW_DECRYPTED_DESTINATION : 0);
    CPendingCopy written;
    written.directory_ = directory;
    written.name_.assign(name);
    std::wstring temporaryPath;
    for (int attempt = 0;; ++attempt) {
        const std::string temporary = Utf8Text(TemporaryName(name));
        int error = 0;
        temporaryPath = EntryPath(*directory, temporary, error);
        if (error != 0)
            return error;
        if (CopyFileExW(sourcePath.c_str(), temporaryPath.c_str(), OnCopyProgress, &context,
                        nullptr, flags)) {
            written.temporaryName_ = temporary;
            break;
        }
        error = LastSystemError();
        if (error == ERROR_REQUEST_ABORTED)
            return err::kCancelled;
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= kAttempts)
            return error;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (const int error = OpenFinishedCopy(temporaryPath, info.attributes, handle); error != 0)
        return error;
    written.fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (written.fd_ < 0) {
        CloseHandle(handle);
        return err::kBadHandle;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size))
        return LastSystemError();
    written.device_ = VolumeOf(handle);
    written.size_ = size.QuadPart;
    // The end is reported once more where the system reported no chunk (an
    // empty file, or a system without progress reports), and so is the
    // real size of a file that grew while it was copied.
    if (progress && (context.lastDone != written.size_ || written.size_ != info.size) &&
        progress(written.size_, written.size_) != CopyProgress::kContinue)
        return err::kCancelled;
    copy = std::move(written);
    return 0;
}

int WriteTemporaryLinkAt(const std::string& text, const SharedDirectory& directory,
                         std::string_view name, CPendingCopy& copy) {
    copy = CPendingCopy();
    if (const int error = CheckLinkCopyTarget(directory, name, text); error != 0)
        return error;
    const DirectoryRecord* record = RecordOf(*directory);
    // A link to a directory is made as one, judged by what the text leads
    // to from the link's place.
    const std::wstring wideText = WideText(text);
    const bool absolute = wideText.size() >= 2 && (wideText[1] == L':' || wideText[0] == L'\\');
    const std::wstring pointsTo = absolute ? wideText : record->path + L"\\" + wideText;
    const DWORD targetAttributes = GetFileAttributesW(pointsTo.c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    CPendingCopy written;
    written.directory_ = directory;
    written.name_.assign(name);
    for (int attempt = 0;; ++attempt) {
        const std::string temporary = Utf8Text(TemporaryName(name));
        int error = 0;
        const std::wstring temporaryPath = EntryPath(*directory, temporary, error);
        if (error != 0)
            return error;
        if (CreateSymbolicLinkW(temporaryPath.c_str(), wideText.c_str(), flags)) {
            written.temporaryName_ = temporary;
            break;
        }
        error = LastSystemError();
        if (error != ERROR_ALREADY_EXISTS || attempt >= kAttempts)
            return error;
    }
    // A link has no data to flush; it goes with its directory's entries.
    written.device_ = VolumeOf(record->handle.Get());
    written.size_ = static_cast<std::int64_t>(text.size());
    copy = std::move(written);
    return 0;
}

int RemoveStaleTemporaryCopies(const CDirectoryHandle& handle, const TemporaryNameFilter& keep) {
    std::vector<std::string> stale;
    int result = handle.List([&](const DirEntry& entry) {
        if (IsTemporaryCopyName(entry.name) &&
            (entry.info.type == EntryType::kFile || entry.info.type == EntryType::kSymlink) &&
            !(keep && keep(entry.name)))
            stale.push_back(entry.name);
        return true;
    });
    for (const std::string& name : stale) {
        int error = handle.SetReadOnly(name, false);
        if (error == 0 || error == err::kIsSymlink)
            error = RemoveFileAt(handle, name);
        if (error != 0 && result == 0 && error != ERROR_FILE_NOT_FOUND)
            result = error;
    }
    return result;
}

}  // namespace vm
