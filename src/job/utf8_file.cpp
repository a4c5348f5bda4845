/*
 * Reads and writes text files through a raw POSIX descriptor. On reading, it detects the encoding
 * from the byte-order mark (UTF-8, UTF-16 big or little endian, otherwise the locale's code page)
 * and hands callers UTF-8. A read goes through SkipMark, which detects the encoding on first use
 * and steps past the mark, then a block-wise search for the encoding's CR LF, then Decode. The
 * descriptor's offset is the only read cursor, so each line read seeks back to just past its
 * terminator. Writing emits the UTF-8 mark once, before the first WriteString or WriteLine after
 * OpenWrite, unless WriteRaw comes first.
 */
#include "job/utf8_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/text_convert.h"

namespace vm {

namespace {

// Bytes fetched per read while searching for a line end; it is also the smallest chunk ReadToEnd
// asks for.
constexpr size_t kBlockSize = 256;

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);
constexpr std::string_view kBigEndianMark("\xFE\xFF", 2);
constexpr std::string_view kLittleEndianMark("\xFF\xFE", 2);

constexpr std::string_view kCrLf("\r\n", 2);
// The UTF-16 terminators are the code units 0x000D 0x000A in the file's byte order, so they are
// compared as four bytes.
constexpr std::string_view kBigEndianCrLf("\0\r\0\n", 4);
constexpr std::string_view kLittleEndianCrLf("\r\0\n\0", 4);

bool IsUtf16(int encoding) {
    return encoding == CUTF8File::kUtf16BigEndian || encoding == CUTF8File::kUtf16LittleEndian;
}

// Builds each 16-bit unit from a byte pair in the given order and then converts the units to
// UTF-8; for example, bytes 0x00 0x41 give 0x0041 big endian but 0x4100 little endian.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte is no code unit and is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return Utf16ToUtf8(units);
}

}  // namespace

CUTF8File::~CUTF8File() {
    Abort();
}

bool CUTF8File::Open(const std::string& path, int flags) {
    // Any earlier descriptor is closed first, keeping its error, and only then is the error
    // cleared.
    Abort();
    lastError_ = 0;
    int fd;
    do {
        // The open is retried while a signal interrupts it. O_CLOEXEC keeps the descriptor out of
        // child processes, and 0666 is the creation mode before the umask applies.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    fd_ = fd;
    return true;
}

bool CUTF8File::OpenRead(const std::string& path) {
    markPending_ = false;
    return Open(path, O_RDONLY);
}

bool CUTF8File::OpenWrite(const std::string& path) {
    const bool opened = Open(path, O_WRONLY | O_CREAT | O_TRUNC);
    // The UTF-8 mark becomes pending only when the file actually opened, so a failed open leaves
    // nothing to write.
    markPending_ = opened;
    return opened;
}

bool CUTF8File::Close() {
    // Clearing the encoding makes the next read detect it afresh from the next file's mark.
    encoding_ = kUndetected;
    markPending_ = false;
    if (fd_ < 0)
        return true;
    const int rc = ::close(fd_);
    fd_ = -1;
    // After EINTR the descriptor is gone on Linux; retrying could close a
    // descriptor another thread has just opened.
    if (rc != 0 && errno != EINTR) {
        lastError_ = errno;
        return false;
    }
    return true;
}

void CUTF8File::Abort() {
    // Keeps the error of the failure that led to the abort, which a failing close would otherwise
    // overwrite.
    const int saved = lastError_;
    Close();
    lastError_ = saved;
}

std::int64_t CUTF8File::GetPosition() const {
    if (fd_ < 0)
        return -1;
    // Returns -1 both for a closed file and when lseek fails.
    return ::lseek(fd_, 0, SEEK_CUR);
}

bool CUTF8File::Seek(std::int64_t position) {
    if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
        lastError_ = fd_ < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

std::int64_t CUTF8File::GetLength() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0)
        return -1;
    return info.st_size;
}

std::ptrdiff_t CUTF8File::ReadBytes(char* buffer, size_t size) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    size_t done = 0;
    // Loops until `size` bytes are read or end of file is reached, retrying interrupted reads. A
    // short count therefore means end of file, and -1 means an error recorded in lastError_.
    while (done < size) {
        const ssize_t n = ::read(fd_, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastError_ = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool CUTF8File::WriteBytes(std::string_view bytes) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastError_ = errno;
            return false;
        }
        // write may take fewer bytes than given, so the rest goes out in further calls until none
        // remain.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string_view CUTF8File::Mark(int encoding) {
    switch (encoding) {
        case kUtf8:
            return kUtf8Mark;
        case kUtf16BigEndian:
            return kBigEndianMark;
        case kUtf16LittleEndian:
            return kLittleEndianMark;
        default:
            // The locale and undetected encodings have no mark, so their mark length is 0 and
            // SkipMark moves nothing.
            return {};
    }
}

std::string_view CUTF8File::Terminator(int encoding) {
    switch (encoding) {
        case kUtf16BigEndian:
            return kBigEndianCrLf;
        case kUtf16LittleEndian:
            return kLittleEndianCrLf;
        default:
            return kCrLf;
    }
}

std::string CUTF8File::Decode(std::string_view bytes, int encoding) {
    switch (encoding) {
        case kUtf8:
            return SanitizeUtf8(bytes);
        case kUtf16BigEndian:
            return DecodeUtf16(bytes, true);
        case kUtf16LittleEndian:
            return DecodeUtf16(bytes, false);
        default:
            return LocaleToUtf8(bytes);
    }
}

void CUTF8File::DetectEncoding() {
    const std::int64_t position = GetPosition();
    const std::int64_t length = GetLength();
    char head[3] = {};
    std::ptrdiff_t got = 0;
    // Only a file of two bytes or more can hold a mark, and 3 bytes are read when available. For
    // example, a 2-byte file FF FE reads both bytes and becomes UTF-16 little endian, while a
    // 1-byte file stays with the locale.
    if (length > 1 && Seek(0))
        got = ReadBytes(head, length > 2 ? 3 : 2);
    const std::string_view start(head, got > 0 ? static_cast<size_t>(got) : 0);

    encoding_ = kLocale;
    for (int candidate : {kUtf8, kUtf16BigEndian, kUtf16LittleEndian}) {
        if (start.starts_with(Mark(candidate))) {
            encoding_ = candidate;
            break;
        }
    }
    // The caller's position is restored, so detection can happen in the middle of reading.
    if (position >= 0)
        Seek(position);
}

void CUTF8File::SkipMark() {
    if (encoding_ == kUndetected)
        DetectEncoding();
    const auto markLength = static_cast<std::int64_t>(Mark(encoding_).size());
    const std::int64_t position = GetPosition();
    // Only a position inside the mark moves. A fresh UTF-8 file at 0 jumps to 3, while a position
    // past the mark, as after earlier lines, stays put.
    if (position >= 0 && position < markLength)
        Seek(markLength);
}

bool CUTF8File::ReadString(std::string& line) {
    if (!IsOpen())
        return false;
    SkipMark();
    const std::int64_t start = GetPosition();
    const std::string_view terminator = Terminator(encoding_);
    // A UTF-16 line ends only at a whole code unit: a CR LF pattern that
    // straddles two units (other characters' bytes) is none.
    const size_t unit = IsUtf16(encoding_) ? 2 : 1;

    std::string buffer;
    size_t searchFrom = 0;
    size_t found = std::string::npos;
    for (;;) {
        const size_t oldSize = buffer.size();
        buffer.resize(oldSize + kBlockSize);
        std::ptrdiff_t got = ReadBytes(buffer.data() + oldSize, kBlockSize);
        // A read error counts as zero bytes and so ends the search the same way end of file does.
        if (got < 0)
            got = 0;
        buffer.resize(oldSize + static_cast<size_t>(got));

        // Resumes where the previous block's search stopped, so a terminator
        // that spans two blocks is found too.
        for (; searchFrom + terminator.size() <= buffer.size(); searchFrom += unit) {
            if (std::string_view(buffer).substr(searchFrom, terminator.size()) == terminator) {
                found = searchFrom;
                break;
            }
        }
        // A block shorter than kBlockSize means end of file, so the search stops there whether or
        // not a terminator was found.
        if (found != std::string::npos || static_cast<size_t>(got) < kBlockSize)
            break;
    }

    if (found != std::string::npos) {
        line = Decode(std::string_view(buffer).substr(0, found), encoding_);
        // Undoes the read-ahead past the line. For example, with start 3 and a UTF-8 terminator at
        // buffer offset 10, the line is 10 bytes and the seek goes to 3 + 10 + 2 = 15.
        Seek(start + static_cast<std::int64_t>(found + terminator.size()));
        return true;
    }
    // End of file with nothing left yields false, but a last line without a terminator is still
    // returned.
    if (buffer.empty())
        return false;
    line = Decode(buffer, encoding_);
    return true;
}

bool CUTF8File::ReadToEnd(std::string& text) {
    if (!IsOpen()) {
        lastError_ = EBADF;
        return false;
    }
    SkipMark();
    const std::int64_t position = GetPosition();
    const std::int64_t length = GetLength();
    std::string bytes;
    // The whole rest in one read; the loop only matters for a file that
    // grows meanwhile.
    size_t chunk = length > position && position >= 0 ? static_cast<size_t>(length - position) : 0;
    // The chunk is at least kBlockSize, so an unknown length or position still reads. For example,
    // with 1000 bytes left, 1000 are read at once; that fills the chunk, so one more 4096-byte
    // read gets 0 bytes and ends the loop.
    chunk = std::max(chunk, kBlockSize);
    for (;;) {
        const size_t oldSize = bytes.size();
        bytes.resize(oldSize + chunk);
        const std::ptrdiff_t got = ReadBytes(bytes.data() + oldSize, chunk);
        if (got < 0)
            return false;
        bytes.resize(oldSize + static_cast<size_t>(got));
        if (static_cast<size_t>(got) < chunk)
            break;
        chunk = kBlockSize * 16;
    }
    text = Decode(bytes, encoding_);
    return true;
}

bool CUTF8File::WriteString(std::string_view text) {
    if (markPending_) {
        if (!WriteBytes(kUtf8Mark))
            return false;
        // The pending flag is cleared only after the mark was written, so a failed write tries the
        // mark again next time.
        markPending_ = false;
    }
    return WriteBytes(text);
}

bool CUTF8File::WriteLine(std::string_view text) {
    // The line end is always UTF-8 CR LF, since writing only produces UTF-8.
    return WriteString(text) && WriteBytes(kCrLf);
}

bool CUTF8File::WriteRaw(std::string_view bytes) {
    // Raw bytes cancel the pending mark, so a file that starts with WriteRaw gets none.
    markPending_ = false;
    return WriteBytes(bytes);
}

bool CUTF8File::WriteRawLine(std::string_view text) {
    return WriteRaw(text) && WriteBytes(kCrLf);
}

}  // namespace vm
