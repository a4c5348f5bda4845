#pragma once

#include <string>
#include <vector>

#include "engine/archive/archive_engine.h"

namespace vm {

// The archive engine over the 7-Zip console program.
//
// Each command runs the program once, with switches added after the command
// that put errors on the standard output (read there for listings and
// per-file failures) and the redrawn progress line alone on the standard
// error (read there for the callback). A password goes to the program's
// standard input, which 7-Zip reads when asked for one: commands that write
// an archive get a -p switch without value, which makes 7-Zip ask; other
// commands ask by themselves when they meet encryption.
//
// While the callback runs, the program is suspended, so a callback that
// blocks for a paused run pauses the work too. A stop interrupts the
// program, which removes its temporary files and leaves the archive as it
// was; one that does not end within a few seconds is killed.
class CSevenZipEngine : public CArchiveEngine {
public:
    // `programPath`: the 7-Zip program, as FindSevenZipProgram gives it.
    explicit CSevenZipEngine(std::string programPath);

    const std::string& ProgramPath() const { return program_; }

    void SetCallback(ArchiveProgressCallback callback) override;
    int CmdExec(const std::string& currentDirectory, const std::vector<std::string>& arguments,
                const std::string& password) override;

    bool HasEncryptedHeader() const override { return headersEncrypted_; }
    size_t GetNumFiles() const override { return files_.size(); }
    const ArchiveFileInfo& GetFileInfo(size_t index) const override { return files_.at(index); }
    void ClearFileInfo() override;

    size_t GetNumFailures() const override { return failures_.size(); }
    const ArchiveFailureInfo& GetFailureInfo(size_t index) const override {
        return failures_.at(index);
    }
    void ClearFailureInfo() override { failures_.clear(); }

private:
    struct Outcome {
        int exitCode = 0;
        std::string output;
    };
    Outcome Run(const std::string& currentDirectory, const std::vector<std::string>& argv,
                const std::string& input);

    std::string program_;
    ArchiveProgressCallback callback_;
    std::vector<ArchiveFileInfo> files_;
    std::vector<ArchiveFailureInfo> failures_;
    bool headersEncrypted_ = false;
};

}  // namespace vm
