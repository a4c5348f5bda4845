#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace vm {

// A text file that recognises its encoding by the byte-order mark. Reading
// decodes every supported encoding into UTF-8; writing always produces UTF-8.
class CUTF8File {
public:
    enum Encoding : int {
        kUtf8 = 0,
        kUtf16BigEndian = 1,
        kUtf16LittleEndian = 2,
        kLocale = 3,      // no mark: the locale's character set
        kUndetected = 4,  // detected on the first read
    };

    // The largest job or settings file read, far above any real one; it
    // keeps a stray huge file from filling the memory.
    static constexpr std::int64_t kMaxDocumentSize = std::int64_t{64} << 20;

    CUTF8File() = default;
    ~CUTF8File();
    CUTF8File(const CUTF8File&) = delete;
    CUTF8File& operator=(const CUTF8File&) = delete;

    // Read access. A file that is open is closed first.
    bool OpenRead(const std::string& path);
    // Read access to a settings-type document: only a regular file of at
    // most kMaxDocumentSize bytes, and ReadToEnd stops there too (a file that
    // grows while it is read). Devices, FIFOs and directories fail at once.
    bool OpenReadDocument(const std::string& path);
    // Creates or truncates the file for writing.
    bool OpenWrite(const std::string& path);
    // Writes a new version of the file that takes the old one's place only
    // when Close succeeds (see CFile::OpenReplace): a failure at any point
    // leaves the old file as it was.
    bool OpenReplace(const std::string& path);
    bool IsOpen() const { return file_.IsOpen(); }
    // False (with LastError) when the system reports a failure on closing;
    // in replace mode also when the new version could not take the old one's
    // place. The encoding is forgotten either way.
    bool Close();
    // Closes without reporting anything; in replace mode the old file stays.
    void Abort();

    int GetEncoding() const { return encoding_; }
    // Sets the encoding from the mark at the start of the file; keeps the
    // file position.
    void DetectEncoding();

    // Reads up to the next CR LF of the file's encoding (the terminator is
    // not part of the line). False at the end of the file, with `line`
    // unchanged.
    bool ReadString(std::string& line);
    // Reads everything from the current position (after the mark) to the
    // end and decodes it. False on a read error.
    bool ReadToEnd(std::string& text);

    // Writes UTF-8 text; the first write after OpenWrite or OpenReplace puts
    // the UTF-8 mark in front.
    bool WriteString(std::string_view text);
    // WriteString of the text followed by CR LF.
    bool WriteLine(std::string_view text);
    // Writes the bytes as they are, never with a mark (list files for other
    // programs).
    bool WriteRaw(std::string_view bytes);
    bool WriteRawLine(std::string_view text);

    std::int64_t GetPosition() const;
    bool Seek(std::int64_t position);
    std::int64_t GetLength() const;

    // errno of the last failed operation (0 when none failed).
    int LastError() const { return lastError_ != 0 ? lastError_ : file_.LastError(); }

    static std::string_view Mark(int encoding);
    static std::string_view Terminator(int encoding);
    // Decodes bytes of an encoding into UTF-8; invalid input becomes U+FFFD.
    static std::string Decode(std::string_view bytes, int encoding);

private:
    void SkipMark();

    CFile file_;
    int encoding_ = kUndetected;
    bool markPending_ = false;
    std::int64_t readLimit_ = -1;  // -1: none
    int lastError_ = 0;            // a failure of this class, not of the file
};

}  // namespace vm
