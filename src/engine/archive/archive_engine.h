#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/date_time.h"

namespace vm {

// One member of an archive listing.
struct ArchiveFileInfo {
    std::string path;  // inside the archive, relative, as the archive program lists it
    bool directory = false;
    bool encrypted = false;
    std::uint64_t size = 0;  // uncompressed
    CDateTime lastWrite;     // local time
    // The 100-ns ticks of lastWrite's second, and the step in ticks the
    // listing gave the time in: 1 for 7 digits of fraction (7z, and Zip
    // with NTFS times), a whole second for none.
    std::int64_t lastWriteTicks = 0;
    std::int64_t lastWriteStep = kTicksPerSecond;
    // Its packed data begins a stream of its own (every Zip member; in a 7z
    // archive the first member of each block), so that reading it needs
    // nothing before it decoded.
    bool startsBlock = false;
};

// One file that failed in an add or delete command.
struct ArchiveFailureInfo {
    // The command's current directory joined with the name the archive
    // program reported (the name from the list file).
    std::string path;
    int code = 0;  // system error code
};

struct ArchiveProgressInfo {
    enum Kind : int {
        kPercent = 1,   // `percent` of the current command, 0 to 100
        kFileName = 3,  // `fileName` is being processed, relative to the current directory
    };
    int kind = kPercent;
    int percent = 0;
    std::string fileName;
};

// Called during a command. Returning true stops the command, which then ends
// with the exit code 255. The callback may block (while the run is paused);
// the archive program does no work meanwhile.
using ArchiveProgressCallback = std::function<bool(const ArchiveProgressInfo&)>;

// Runs 7-Zip commands on Zip and 7z archives. Calls are synchronous; one
// command runs at a time.
class CArchiveEngine {
public:
    virtual ~CArchiveEngine() = default;

    virtual void SetCallback(ArchiveProgressCallback callback) = 0;

    // Runs one command: `arguments` are the 7-Zip command and its switches
    // and names, one per element, without the program name. Relative paths
    // resolve against `currentDirectory` (empty: the process's own).
    //
    // A non-empty `password` never goes on the command line; the engine
    // hands it to the archive program by other means. So `arguments` must
    // not hold a -p switch.
    //
    // Returns the exit code: 0 success, 1 warnings, 2 fatal error, 7 command
    // line error, 8 out of memory, 255 stopped through the callback.
    virtual int CmdExec(const std::string& currentDirectory,
                        const std::vector<std::string>& arguments, const std::string& password) = 0;

    // After a successful "l" command: the archive's headers (its member
    // names) are encrypted.
    virtual bool HasEncryptedHeader() const = 0;
    // The members found by the last "l" command.
    virtual size_t GetNumFiles() const = 0;
    virtual const ArchiveFileInfo& GetFileInfo(size_t index) const = 0;
    virtual void ClearFileInfo() = 0;

    // The files that failed in the last command.
    virtual size_t GetNumFailures() const = 0;
    virtual const ArchiveFailureInfo& GetFailureInfo(size_t index) const = 0;
    virtual void ClearFailureInfo() = 0;
};

}  // namespace vm
