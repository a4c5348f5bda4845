/*
 * Reads text files in UTF-8, UTF-16 or the locale's encoding and writes UTF-8, on top of a CFile.
 * The encoding is found from the byte-order mark on the first read through SkipMark. Every Open,
 * Close and Abort resets the encoding, the pending mark, the read limit and the class's own error.
 * Reads cut raw bytes at the encoding's CR LF before decoding them to UTF-8. The first WriteString
 * after OpenWrite or OpenReplace puts the UTF-8 mark in front of the text.
 */
#include "base/utf8_file.h"

#include <algorithm>

#include "platform/error_codes.h"
#include "platform/text_convert.h"

namespace vm {

namespace {

// The unit of each ReadString read and the smallest chunk of ReadToEnd.
constexpr size_t kBlockSize = 256;

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);
constexpr std::string_view kBigEndianMark("\xFE\xFF", 2);
constexpr std::string_view kLittleEndianMark("\xFF\xFE", 2);

constexpr std::string_view kCrLf("\r\n", 2);
constexpr std::string_view kBigEndianCrLf("\0\r\0\n", 4);
constexpr std::string_view kLittleEndianCrLf("\r\0\n\0", 4);

bool IsUtf16(int encoding) {
    return encoding == CUTF8File::kUtf16BigEndian || encoding == CUTF8File::kUtf16LittleEndian;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte is no code unit and is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // Example: the bytes 0x00 0x41 give the unit 0x0041 when big-endian and 0x4100 when
        // little-endian.
        units.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return Utf16ToUtf8(units);
}

}  // namespace

CUTF8File::~CUTF8File() {
    // Abort rather than Close, so destruction reports nothing and, in replace mode, leaves the old
    // file in place.
    Abort();
}

bool CUTF8File::OpenRead(const std::string& path) {
    Abort();
    return file_.OpenRead(path);
}

bool CUTF8File::OpenReadDocument(const std::string& path) {
    Abort();
    if (!file_.OpenReadRegular(path, kMaxDocumentSize))
        return false;
    readLimit_ = kMaxDocumentSize;
    return true;
}

bool CUTF8File::OpenWrite(const std::string& path) {
    Abort();
    // A mark is owed only when the open succeeded.
    markPending_ = file_.OpenWrite(path);
    return markPending_;
}

bool CUTF8File::OpenReplace(const std::string& path) {
    Abort();
    markPending_ = file_.OpenReplace(path);
    return markPending_;
}

bool CUTF8File::Close() {
    encoding_ = kUndetected;
    markPending_ = false;
    readLimit_ = -1;
    // The class's own error is cleared first, so after a failed close LastError falls back to
    // file_'s error.
    lastError_ = 0;
    return file_.Close();
}

void CUTF8File::Abort() {
    encoding_ = kUndetected;
    markPending_ = false;
    readLimit_ = -1;
    lastError_ = 0;
    file_.Abort();
}

std::int64_t CUTF8File::GetPosition() const {
    return file_.Position();
}

bool CUTF8File::Seek(std::int64_t position) {
    return file_.Seek(position);
}

std::int64_t CUTF8File::GetLength() const {
    return file_.Length();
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
    // Two bytes is the shortest mark. A two-byte file reads only two bytes, so the three-byte
    // UTF-8 mark cannot match it.
    if (length > 1 && Seek(0))
        got = file_.Read(head, length > 2 ? 3 : 2);
    const std::string_view start(head, got > 0 ? static_cast<size_t>(got) : 0);

    encoding_ = kLocale;
    // The three marks begin with different bytes, so at most one can match. No match means the
    // locale's encoding.
    for (int candidate : {kUtf8, kUtf16BigEndian, kUtf16LittleEndian}) {
        if (start.starts_with(Mark(candidate))) {
            encoding_ = candidate;
            break;
        }
    }
    // Restores the position read before the probe, unless that position was negative.
    if (position >= 0)
        Seek(position);
}

void CUTF8File::SkipMark() {
    if (encoding_ == kUndetected)
        DetectEncoding();
    // kLocale has an empty mark, so nothing is skipped for it.
    const auto markLength = static_cast<std::int64_t>(Mark(encoding_).size());
    const std::int64_t position = GetPosition();
    // Only a position inside the mark moves; a reader already past it keeps its place. Example: a
    // UTF-16 file read from position 0 moves to 2.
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
        std::ptrdiff_t got = file_.Read(buffer.data() + oldSize, kBlockSize);
        // A failed read is treated like the end of the data.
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
        // A block shorter than kBlockSize means the end of the file was reached.
        if (found != std::string::npos || static_cast<size_t>(got) < kBlockSize)
            break;
    }

    if (found != std::string::npos) {
        line = Decode(std::string_view(buffer).substr(0, found), encoding_);
        // The blocks may have read past the line, so the position goes back to just after the
        // terminator. Example: a UTF-8 CR LF found at offset 10 makes the next read start at start
        // + 12.
        Seek(start + static_cast<std::int64_t>(found + terminator.size()));
        return true;
    }
    // No terminator and no bytes means the end of the file, and line stays unchanged.
    if (buffer.empty())
        return false;
    // A last line without a terminator is returned whole.
    line = Decode(buffer, encoding_);
    return true;
}

bool CUTF8File::ReadToEnd(std::string& text) {
    if (!IsOpen()) {
        file_.Read(nullptr, 0);  // fails, and records why
        return false;
    }
    SkipMark();
    const std::int64_t position = GetPosition();
    const std::int64_t length = GetLength();
    std::string bytes;
    // The whole rest in one read; the loop only matters for a file that
    // grows meanwhile.
    size_t chunk = length > position && position >= 0 ? static_cast<size_t>(length - position) : 0;
    // At least one block is read, so a file whose reported length is zero or already passed is
    // still read.
    chunk = std::max(chunk, kBlockSize);
    // One byte beyond the limit shows that there is more.
    if (readLimit_ >= 0)
        chunk = std::min(chunk, static_cast<size_t>(readLimit_) + 1);
    for (;;) {
        const size_t oldSize = bytes.size();
        bytes.resize(oldSize + chunk);
        const std::ptrdiff_t got = file_.Read(bytes.data() + oldSize, chunk);
        if (got < 0)
            return false;
        bytes.resize(oldSize + static_cast<size_t>(got));
        // Example: with the 64 MiB limit, at most 64 MiB + 1 bytes are read, and getting that
        // extra byte fails with kFileTooLarge.
        if (readLimit_ >= 0 && static_cast<std::int64_t>(bytes.size()) > readLimit_) {
            lastError_ = err::kFileTooLarge;
            return false;
        }
        // A short read ends the loop. A full one means the file may have grown, and later reads
        // use chunks of 4096 bytes.
        if (static_cast<size_t>(got) < chunk)
            break;
        chunk = kBlockSize * 16;
    }
    text = Decode(bytes, encoding_);
    return true;
}

bool CUTF8File::WriteString(std::string_view text) {
    if (markPending_) {
        // If the mark cannot be written, it stays pending and the text is not written.
        if (!file_.Write(kUtf8Mark))
            return false;
        markPending_ = false;
    }
    return file_.Write(text);
}

bool CUTF8File::WriteLine(std::string_view text) {
    return WriteString(text) && file_.Write(kCrLf);
}

bool CUTF8File::WriteRaw(std::string_view bytes) {
    // Raw bytes cancel the pending mark, so a file started with WriteRaw never gets one, even if
    // WriteString follows.
    markPending_ = false;
    return file_.Write(bytes);
}

bool CUTF8File::WriteRawLine(std::string_view text) {
    return WriteRaw(text) && file_.Write(kCrLf);
}

}  // namespace vm
