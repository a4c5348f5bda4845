#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/sorted_string_array.h"
#include "engine/archive/archive_engine.h"

namespace vm {

// One Zip or 7z archive of a compressed run: its member list, the files to
// pack into it and the members to delete from it, each applied with one
// 7-Zip command. Member names are paths relative to the base directory;
// they are kept sorted and unique under the platform's path comparison.
//
// Used by the backup worker thread only.
class CFilePacker {
public:
    enum Format : int { kZip = 0, k7z = 1 };  // any value but k7z means Zip
    enum EncryptionMethod : int { kZipCrypto = 0, kAes256 = 1 };
    static constexpr std::ptrdiff_t kNotFound = -1;

    // `baseDirectory` (ending in the separator) is the source directory the
    // member names are relative to and the current directory of the add
    // command. The engine must outlive the packer.
    CFilePacker(CArchiveEngine& engine, std::string baseDirectory);

    const std::string& GetBaseDirectory() const { return baseDirectory_; }
    void SetArchive(std::string path);
    const std::string& GetArchivePath() const { return archivePath_; }
    // With an empty password nothing is encrypted.
    void SetEncryption(std::string password, bool encryptHeaders, int encryptionMethod);
    // Asked before anything is written in the archive's directory (an
    // update, putting right one that was cut off, and what follows an
    // update): while it answers false nothing is written there, and
    // commands that would write end with kArchiveAborted.
    void SetWriteCheck(std::function<bool()> mayWrite);

    // Lists the archive and refills the member list; a failed listing leaves
    // it empty. Returns 0 or the archive result code.
    //
    // It also finds out whether the archive opens with the password: not
    // when 7-Zip asks for a password to list it that the packer has not
    // (its names are encrypted with another one), nor when a member that is
    // encrypted fails a test with the password. One member is tested, the
    // smallest that needs nothing before it decoded, once per packer and
    // only when the listing shows encrypted members and the packer has a
    // password.
    std::int32_t ListArchive();
    // From the last successful listing.
    bool HasEncryptedHeaders() const { return hasEncryptedHeaders_; }
    // From the last listing: the archive does not open with the password,
    // so adding to it would leave members under two passwords (or fail).
    // AddFiles then writes a new archive of the add-list alone in its place.
    bool NeedsRebuild() const { return !opensWithPassword_; }

    // The index of a member, or kNotFound.
    std::ptrdiff_t FindEntry(std::string_view name) const;
    size_t GetEntryCount() const { return names_.size(); }
    const std::string& GetEntryName(size_t index) const { return names_[index]; }
    const CDateTime& GetEntryTime(size_t index) const { return members_[index].Time; }
    // The 100-ns ticks of the time's second, and the step the listing gave
    // the time in (ArchiveFileInfo).
    std::int64_t GetEntryTimeTicks(size_t index) const { return members_[index].TimeTicks; }
    std::int64_t GetEntryTimeStep(size_t index) const { return members_[index].TimeStep; }
    std::uint64_t GetEntrySize(size_t index) const { return members_[index].Size; }
    bool IsEntryEncrypted(size_t index) const { return members_[index].Encrypted; }
    bool IsEntryMarked(size_t index) const { return members_[index].Marked; }

    // Puts a file on the add-list (once) and counts its size. Until AddFiles
    // runs, the add result says "Aborted by user".
    void Queue(std::string_view name, std::uint64_t size);
    // Marks a member for deletion. Until DeleteEntries runs, the delete
    // result says "Aborted by user".
    void Mark(size_t index);

    // Whether the archive must be written: files are queued, or a 7z
    // archive that was listed must change its header encryption.
    bool NeedsUpdate(int format) const;

    // Packs the add-list with one add command and re-fills the failures.
    // A Zip archive with a password that is not all ASCII is not written:
    // the add result is then kArchivePasswordNotAscii.
    // A name that a list file cannot carry fails on its own
    // (kArchiveNameNotListable) and makes an otherwise clean add end with
    // warnings. Returns the add result.
    std::int32_t AddFiles(int format, int level, bool solid);
    // Deletes the marked members with one delete command and re-fills the
    // failures. Returns the delete result (0 when nothing is marked); a Zip
    // archive (any name not ending in ".7z") refuses a password as AddFiles
    // does.
    std::int32_t DeleteEntries();

    const CSortedStringArray& GetAddList() const { return addList_; }
    std::uint64_t GetByteTotal() const { return byteTotal_; }
    bool HasFilesToAdd() const { return hasFilesToAdd_; }
    bool HasDeletions() const { return hasDeletions_; }

    // The failures of the last add or delete command, by member name.
    const CSortedStringArray& GetFailureNames() const { return failureNames_; }
    std::int32_t GetFailureCode(size_t index) const { return failureCodes_[index]; }
    std::ptrdiff_t FindFailure(std::string_view name) const;

    std::int32_t GetAddResult() const { return addResult_; }
    std::int32_t GetDeleteResult() const { return deleteResult_; }
    // The result of one queued file after AddFiles: 0 when the add
    // succeeded; else the file's failure code when it failed; else 0 when
    // the add ended with warnings only; else the add result.
    std::int32_t GetAddResultOf(std::string_view name) const;
    // The result of one marked member after DeleteEntries: 0 when the delete
    // succeeded; else the member's failure code when it failed; else the
    // delete result.
    std::int32_t GetDeleteResultOf(std::string_view name) const;

private:
    struct MEMBER {
        CDateTime Time;
        std::int64_t TimeTicks = 0;
        std::int64_t TimeStep = kTicksPerSecond;
        std::uint64_t Size = 0;
        bool Encrypted = false;
        bool Marked = false;
    };

    void ClearFailures();
    void AddFailure(std::string_view name, std::int32_t code);
    // Runs one add or delete command over `names`: the archive (a new one in
    // its place with `anew`) and the list file's path are appended to
    // `arguments` with the charset switch. Returns the result.
    std::int32_t RunWithListFile(const std::vector<std::string>& names,
                                 std::vector<std::string> arguments,
                                 const std::string& currentDirectory, bool anew = false);
    // Runs `arguments` on `archive` with a list file already appended.
    // Returns the result; aborted when the archive's directory changed.
    std::int32_t RunOnArchive(const std::vector<std::string>& arguments,
                              const std::string& currentDirectory, bool anew);
    // Whether the member `name` passes 7-Zip's test with the password.
    bool PassesTest(const std::string& name);
    // Whether 7-Zip would refuse the password for the archive (Zip or 7z).
    bool PasswordRefused(bool zip) const;
    // The archive's own directory, for the work-directory switch.
    std::string WorkDirectorySwitch() const;
    bool MayWrite() const { return !mayWrite_ || mayWrite_(); }

    CArchiveEngine& engine_;
    std::string baseDirectory_;
    std::string archivePath_;
    std::string password_;
    bool encryptHeaders_ = false;
    int encryptionMethod_ = kZipCrypto;
    std::function<bool()> mayWrite_;

    bool listed_ = false;  // the last listing succeeded
    bool hasEncryptedHeaders_ = false;
    bool opensWithPassword_ = true;
    // The archive is known to open with the password: tested, or written
    // anew by this packer.
    bool passwordChecked_ = false;
    CSortedStringArray names_ = CSortedStringArray::ForPaths();
    std::vector<MEMBER> members_;  // in step with names_

    CSortedStringArray addList_ = CSortedStringArray::ForPaths();
    bool hasFilesToAdd_ = false;
    bool hasDeletions_ = false;
    std::uint64_t byteTotal_ = 0;

    CSortedStringArray failureNames_ = CSortedStringArray::ForPaths();
    std::vector<std::int32_t> failureCodes_;  // in step with failureNames_

    std::int32_t addResult_ = 0;
    std::int32_t deleteResult_ = 0;
};

}  // namespace vm
