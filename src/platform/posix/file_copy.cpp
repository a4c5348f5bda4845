#include "platform/file_copy.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/copy_target.h"
#include "platform/error_codes.h"
#include "platform/file_system.h"
#include "platform/posix/long_path.h"
#include "platform/posix/unique_descriptor.h"

namespace vm {

namespace {

constexpr std::string_view kRandomPart = "XXXXXX";
constexpr std::string_view kUserNamespace = "user.";
// The read/write fallback moves data through a buffer of at most this size.
constexpr std::size_t kMaxBufferSize = std::size_t{1} << 20;

// A name shortened to at most `maxBytes` without cutting a UTF-8 sequence.
std::string_view ShortenUtf8(std::string_view name, size_t maxBytes) {
    if (name.size() <= maxBytes)
        return name;
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

// The temporary name of a copy of `name`, with the random part still to be
// filled in.
std::string TemporaryNameTemplate(std::string_view name) {
    constexpr size_t kMaxName = NAME_MAX - 1 - kTemporaryCopyMarker.size() - kRandomPart.size();
    std::string temporary = ".";
    temporary += ShortenUtf8(name, kMaxName);
    temporary += kTemporaryCopyMarker;
    temporary += kRandomPart;
    return temporary;
}

// Creates the temporary file (mode 0600, so it can be written whatever the
// final permissions) in `directory`: stores its name in `temporary` and
// returns its descriptor, or -1 with errno.
int CreateTemporaryFile(const CDirectoryHandle& directory, std::string_view name,
                        std::string& temporary) {
    temporary = TemporaryNameTemplate(name);
    return CreateUniqueFileAt(directory.Descriptor(), temporary, O_CLOEXEC);
}

// Moves the data from one descriptor to the other, chunk by chunk, with
// copy_file_range where the kernel can do it and read/write otherwise. Both
// ways use and advance the descriptors' file positions, so they can take
// turns at any point.
class DataMover {
public:
    // `expectedSize` is the size the source had when the copy began.
    DataMover(int source, int target, std::int64_t expectedSize)
        : source_(source), target_(target), expectedSize_(expectedSize) {}

    struct Chunk {
        std::int64_t bytes = 0;
        bool endOfFile = false;
        int error = 0;
    };

    // Moves both descriptors to `offset`, where the next chunk begins.
    int SeekTo(std::int64_t offset) {
        if (::lseek(source_, offset, SEEK_SET) < 0 || ::lseek(target_, offset, SEEK_SET) < 0)
            return errno;
        position_ = offset;
        return 0;
    }

    Chunk Move(std::size_t limit) {
        Chunk chunk;
        while (static_cast<std::size_t>(chunk.bytes) < limit) {
            const std::size_t wanted = limit - static_cast<std::size_t>(chunk.bytes);
            const ssize_t moved = useCopyRange_ ? CopyRange(wanted) : ReadWrite(wanted);
            if (moved < 0) {
                if (errno == EINTR)
                    continue;
                if (useCopyRange_ && CopyRangeUnavailable(errno)) {
                    useCopyRange_ = false;
                    continue;
                }
                chunk.error = errno;
                return chunk;
            }
            if (moved == 0) {
                // Some file systems report no data to copy_file_range before
                // the end of the file: short of the size the file had, only
                // a read of nothing is the end.
                if (useCopyRange_ && position_ < expectedSize_) {
                    useCopyRange_ = false;
                    continue;
                }
                chunk.endOfFile = true;
                return chunk;
            }
            chunk.bytes += moved;
            position_ += moved;
        }
        return chunk;
    }

private:
    static bool CopyRangeUnavailable(int code) {
        return code == EXDEV || code == ENOSYS || code == EOPNOTSUPP || code == EINVAL;
    }

    ssize_t CopyRange(std::size_t wanted) {
        return ::copy_file_range(source_, nullptr, target_, nullptr, wanted, 0);
    }

    // Returns the bytes read and written, or -1 with errno.
    ssize_t ReadWrite(std::size_t wanted) {
        // One buffer per thread, never zeroed: most files reach this only
        // for the final read that finds the end.
        thread_local const std::unique_ptr<char[]> buffer(new char[kMaxBufferSize]);
        const ssize_t got = ::read(source_, buffer.get(), std::min(wanted, kMaxBufferSize));
        if (got <= 0)
            return got;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n =
                ::write(target_, buffer.get() + written, static_cast<std::size_t>(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return -1;
            }
            written += n;
        }
        return got;
    }

    int source_;
    int target_;
    std::int64_t expectedSize_;
    std::int64_t position_ = 0;
    bool useCopyRange_ = true;
};

bool Continue(const CopyProgressCallback& progress, std::int64_t total, std::int64_t done) {
    return !progress || progress(std::max(total, done), done) == CopyProgress::kContinue;
}

// Starts writing a copied range back to the disk while the copy goes on, so
// that the flush before the copy is published finds most of it written. A
// file system that cannot do this writes it back at the flush.
void StartWriteBack(int fd, std::int64_t offset, std::int64_t bytes) {
    ::sync_file_range(fd, offset, bytes, SYNC_FILE_RANGE_WRITE);
}

// Shares the source's blocks with the copy where the file system offers
// that (btrfs, XFS, ...). A clone that fails leaves the copy as it was:
// empty.
bool CloneData(int source, int target) {
    return ::ioctl(target, FICLONE, source) == 0;
}

// Whether a file holds fewer blocks than its size needs: it has holes,
// which a copy keeps instead of filling them with zeros.
bool HasHoles(const struct stat& info) {
    constexpr std::int64_t kBlockUnit = 512;  // st_blocks counts these
    return static_cast<std::int64_t>(info.st_blocks) * kBlockUnit < info.st_size;
}

// Copies the data of a file, region by region, and reports the progress.
class DataCopy {
public:
    DataCopy(int source, int target, std::int64_t size, const CopyProgressCallback& progress,
             std::size_t chunkSize)
        : target_(target),
          size_(size),
          progress_(progress),
          chunkSize_(std::max<std::size_t>(chunkSize, 1)),
          mover_(source, target, size),
          source_(source) {}

    // Everything from the start to the end of the file.
    int All() {
        const int error = Region(kToEnd);
        return error != 0 ? error : Finish();
    }

    // Only the regions that hold data; the holes between them and at the
    // end stay holes in the copy. A file system that cannot tell its holes
    // counts the whole file as data.
    int DataOnly() {
        while (!endOfFile_) {
            const off_t data = ::lseek(source_, done_, SEEK_DATA);
            if (data < 0) {
                if (errno != ENXIO)
                    return All();
                // Nothing but a hole up to the end, wherever that is now.
                const off_t end = ::lseek(source_, 0, SEEK_END);
                if (end < 0)
                    return errno;
                done_ = std::max<std::int64_t>(done_, end);
                break;
            }
            const off_t hole = ::lseek(source_, data, SEEK_HOLE);
            if (hole < 0)
                return errno;
            if (const int error = mover_.SeekTo(data); error != 0)
                return error;
            done_ = data;
            if (const int error = Region(hole); error != 0)
                return error;
        }
        // The copy ends at the file's end, also where that is a hole.
        if (::ftruncate(target_, done_) != 0)
            return errno;
        return Finish();
    }

private:
    static constexpr std::int64_t kToEnd = -1;

    // Copies from the current offset up to `end` (kToEnd: the end of the
    // file) or the end of the file, whichever comes first.
    int Region(std::int64_t end) {
        while (end == kToEnd || done_ < end) {
            std::size_t limit = chunkSize_;
            if (end != kToEnd)
                limit = static_cast<std::size_t>(std::min<std::int64_t>(end - done_, chunkSize_));
            const DataMover::Chunk chunk = mover_.Move(limit);
            if (chunk.error != 0)
                return chunk.error;
            // A file that fits into one chunk is left to the flush: starting
            // the write of each small file costs more than it saves.
            if (chunk.bytes > 0 && (done_ > 0 || !chunk.endOfFile))
                StartWriteBack(target_, done_, chunk.bytes);
            done_ += chunk.bytes;
            if (chunk.endOfFile) {
                endOfFile_ = true;
                return 0;
            }
            if (!Report(size_))
                return err::kCancelled;
        }
        return 0;
    }

    bool Report(std::int64_t total) {
        reportedTotal_ = std::max(total, done_);
        reportedDone_ = done_;
        return Continue(progress_, total, done_);
    }

    int Finish() {
        // The size reached is the real one, also for a file that changed
        // while it was copied; told once.
        if ((reportedDone_ != done_ || reportedTotal_ != done_) && !Report(done_))
            return err::kCancelled;
        return 0;
    }

    int target_;
    std::int64_t size_;
    const CopyProgressCallback& progress_;
    std::size_t chunkSize_;
    DataMover mover_;
    int source_;
    std::int64_t done_ = 0;  // the offset reached
    bool endOfFile_ = false;
    // What the last report said; the copy's first report said nothing done.
    std::int64_t reportedTotal_ = size_;
    std::int64_t reportedDone_ = 0;
};

int CopyData(int source, int target, const struct stat& info, const CopyProgressCallback& progress,
             std::size_t chunkSize) {
    const std::int64_t size = info.st_size;
    if (!Continue(progress, size, 0))
        return err::kCancelled;
    if (size > 0 && CloneData(source, target)) {
        struct stat cloned {};
        const std::int64_t done = ::fstat(target, &cloned) == 0 ? cloned.st_size : size;
        return Continue(progress, done, done) ? 0 : err::kCancelled;
    }
    DataCopy copy(source, target, size, progress, chunkSize);
    return HasHoles(info) ? copy.DataOnly() : copy.All();
}

// Reads an attribute's name list or value, whose size may change between
// asking for it and reading it. Returns false on any failure.
template <typename Read>
bool ReadGrowing(std::vector<char>& data, Read read) {
    for (;;) {
        const ssize_t needed = read(nullptr, 0);
        if (needed < 0)
            return false;
        if (needed == 0) {
            data.clear();
            return true;
        }
        data.resize(static_cast<std::size_t>(needed));
        const ssize_t got = read(data.data(), data.size());
        if (got >= 0) {
            data.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// Copies the "user." extended attributes. A file system that cannot hold
// them (or not all of them) does not keep the file's data from being
// copied, so this is done as far as it goes.
void CopyUserAttributes(int source, int target) {
    std::vector<char> names;
    if (!ReadGrowing(names, [source](char* buffer, std::size_t size) {
            return ::flistxattr(source, buffer, size);
        })) {
        return;
    }
    std::vector<char> value;
    for (std::size_t pos = 0; pos < names.size();) {
        const std::string name(names.data() + pos,
                               ::strnlen(names.data() + pos, names.size() - pos));
        pos += name.size() + 1;
        if (!name.starts_with(kUserNamespace))
            continue;
        if (!ReadGrowing(value, [source, &name](char* buffer, std::size_t size) {
                return ::fgetxattr(source, name.c_str(), buffer, size);
            })) {
            continue;
        }
        if (::fsetxattr(target, name.c_str(), value.data(), value.size(), 0) != 0 &&
            errno == EOPNOTSUPP) {
            return;
        }
    }
}

int OpenSource(const std::string& path, struct stat& info) {
    // O_NONBLOCK keeps a FIFO at the source's name from blocking the open;
    // regular files, the only ones copied, ignore it.
    int fd = -1;
    const int openError = AtPath(path, [&fd](int dir, const char* name) {
        fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        return fd >= 0 ? 0 : errno;
    });
    if (openError != 0)
        return -openError;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        CloseDescriptor(fd);
        return -error;
    }
    if (!S_ISREG(info.st_mode)) {
        CloseDescriptor(fd);
        return S_ISDIR(info.st_mode) ? -EISDIR : -EINVAL;
    }
    return fd;
}

}  // namespace

void CPendingCopy::Discard() {
    if (fd_ >= 0)
        CloseDescriptor(std::exchange(fd_, -1));
    if (!temporaryName_.empty() && directory_ != nullptr)
        ::unlinkat(directory_->Descriptor(), temporaryName_.c_str(), 0);
    temporaryName_.clear();
}

int CPendingCopy::Close() {
    return fd_ >= 0 ? CloseDescriptor(std::exchange(fd_, -1)) : 0;
}

int CPendingCopy::Flush() const {
    return ::fsync(fd_) == 0 ? 0 : errno;
}

int CPendingCopy::FlushFileSystem() const {
    return ::syncfs(fd_) == 0 ? 0 : errno;
}

int CPendingCopy::RenameOverTarget() const {
    const int dir = directory_->Descriptor();
    // A link of the target's name is replaced itself; the file it points to
    // is never touched.
    return ::renameat(dir, temporaryName_.c_str(), dir, name_.c_str()) == 0 ? 0 : errno;
}

int WriteTemporaryCopyAt(const std::string& source, const SharedDirectory& directory,
                         std::string_view name, const CopyProgressCallback& progress,
                         const CopyOptions& options, CPendingCopy& copy) {
    copy = CPendingCopy();
    if (const int error = CheckCopyTarget(directory, name); error != 0)
        return error;
    struct stat info {};
    const int sourceFd = OpenSource(source, info);
    if (sourceFd < 0)
        return -sourceFd;
    const CUniqueDescriptor sourceFile(sourceFd);

    CPendingCopy written;
    std::string temporary;
    written.fd_ = CreateTemporaryFile(*directory, name, temporary);
    if (written.fd_ < 0)
        return errno;
    written.directory_ = directory;
    written.temporaryName_ = std::move(temporary);
    written.name_.assign(name);
    if (const int error = CopyData(sourceFd, written.fd_, info, progress, options.chunkSize);
        error != 0) {
        return error;
    }
    CopyUserAttributes(sourceFd, written.fd_);
    // Set-user-ID and the like are not carried over: the copy belongs to
    // whoever runs the backup, possibly root.
    if (::fchmod(written.fd_, info.st_mode & 0777) != 0)
        return errno;
    const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    if (::futimens(written.fd_, times) != 0)
        return errno;
    struct stat copied {};
    if (::fstat(written.fd_, &copied) != 0)
        return errno;
    written.device_ = copied.st_dev;
    written.size_ = copied.st_size;
    copy = std::move(written);
    return 0;
}

int WriteTemporaryLinkAt(const std::string& text, const SharedDirectory& directory,
                         std::string_view name, CPendingCopy& copy) {
    copy = CPendingCopy();
    if (const int error = CheckLinkCopyTarget(directory, name, text); error != 0)
        return error;
    CPendingCopy written;
    std::string temporary = TemporaryNameTemplate(name);
    if (CreateUniqueSymlinkAt(text, directory->Descriptor(), temporary) != 0)
        return errno;
    written.directory_ = directory;
    written.temporaryName_ = std::move(temporary);
    written.name_.assign(name);
    written.fd_ = ::openat(directory->Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (written.fd_ < 0)
        return errno;
    struct stat info {};
    if (::fstat(written.fd_, &info) != 0)
        return errno;
    written.device_ = info.st_dev;
    written.size_ = static_cast<std::int64_t>(text.size());
    copy = std::move(written);
    return 0;
}

int RemoveStaleTemporaryCopies(const CDirectoryHandle& handle, const TemporaryNameFilter& keep) {
    std::vector<std::string> stale;
    // Names first: only a name that looks like a temporary copy is queried.
    int result = handle.ListNames([&](std::string_view name) {
        FileInfo info;
        if (IsTemporaryCopyName(name) && handle.QueryInfo(name, info) == 0 &&
            (info.type == EntryType::kFile || info.type == EntryType::kSymlink) &&
            !(keep && keep(name)))
            stale.emplace_back(name);
        return true;
    });
    for (const std::string& name : stale) {
        if (::unlinkat(handle.Descriptor(), name.c_str(), 0) != 0 && result == 0 && errno != ENOENT)
            result = errno;
    }
    return result;
}

}  // namespace vm
