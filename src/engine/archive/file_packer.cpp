#include "engine/archive/file_packer.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/archive/archive_replacement.h"
#include "engine/archive/archive_result.h"
#include "engine/archive/list_file.h"
#include "platform/path_style.h"

namespace vm {

namespace {

// Names are names, not wildcards: a file called "*.txt" must not stand for
// every text file, nor an archive path with a '*' for several archives.
constexpr const char* kNoWildcards = "-spd";
constexpr const char* kListFileCharset = "-scsUTF-8";
// A symbolic link on the add-list is stored as the link (Zip and 7z both
// keep it), never as what it points to: a link to a directory would
// otherwise bring in the whole tree, and a dangling one fail.
constexpr const char* kStoreLinks = "-snl";

// The name of a failed file relative to the command's current directory.
std::string MemberNameOf(const std::string& path, const std::string& currentDirectory) {
    const PathStyle style = PathStyle::Native();
    if (currentDirectory.empty() || !PathStartsWith(path, currentDirectory, style))
        return path;
    std::string_view name = std::string_view(path).substr(currentDirectory.size());
    if (!name.empty() && style.IsSeparator(name.front()))
        name.remove_prefix(1);
    return std::string(name);
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Of the members the engine listed, the encrypted one whose test costs
// least: the smallest that begins a block (a member further into a 7z block
// can only be read after all before it), or empty when none is encrypted.
std::string PasswordProbe(const CArchiveEngine& engine) {
    const ArchiveFileInfo* probe = nullptr;
    for (size_t i = 0; i < engine.GetNumFiles(); ++i) {
        const ArchiveFileInfo& info = engine.GetFileInfo(i);
        if (!info.encrypted || info.directory || info.size == 0 || !info.startsBlock ||
            !IsListFileSafe(info.path))
            continue;
        if (probe == nullptr || info.size < probe->size)
            probe = &info;
    }
    return probe == nullptr ? std::string() : probe->path;
}

}  // namespace

CFilePacker::CFilePacker(CArchiveEngine& engine, std::string baseDirectory)
    : engine_(engine), baseDirectory_(std::move(baseDirectory)) {}

void CFilePacker::SetArchive(std::string path) {
    archivePath_ = std::move(path);
}

void CFilePacker::SetEncryption(std::string password, bool encryptHeaders, int encryptionMethod) {
    password_ = std::move(password);
    encryptHeaders_ = encryptHeaders;
    encryptionMethod_ = encryptionMethod;
}

void CFilePacker::SetWriteCheck(std::function<bool()> mayWrite) {
    mayWrite_ = std::move(mayWrite);
}

std::int32_t CFilePacker::ListArchive() {
    names_.Clear();
    members_.clear();
    hasEncryptedHeaders_ = false;
    listed_ = false;
    // What an update cut off by a crash left is put right before the
    // archive is compared with anything.
    if (!MayWrite())
        return kArchiveAborted;
    RecoverArchive(archivePath_);
    const std::int32_t result = ArchiveResultFromExitCode(
        engine_.CmdExec({}, {"l", kNoWildcards, archivePath_}, password_));
    listed_ = result == 0;
    // A failed listing that asked for a password: the names are encrypted
    // with another one than the packer's, or the packer has none.
    opensWithPassword_ = listed_ || !engine_.HasEncryptedHeader();
    if (listed_) {
        hasEncryptedHeaders_ = engine_.HasEncryptedHeader();
        // Archives list their members in no useful order: sort once. Of
        // equal names the one listed later counts. Directories are no
        // members here; deleting one would delete all below it.
        std::vector<size_t> order;
        for (size_t i = 0; i < engine_.GetNumFiles(); ++i) {
            const ArchiveFileInfo& info = engine_.GetFileInfo(i);
            if (!info.path.empty() && !info.directory)
                order.push_back(i);
        }
        const auto pathOf = [this](size_t i) -> const std::string& {
            return engine_.GetFileInfo(i).path;
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return ComparePaths(pathOf(a), pathOf(b)) < 0;
        });
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + 1 < order.size() && ComparePaths(pathOf(order[k]), pathOf(order[k + 1])) == 0)
                continue;
            const ArchiveFileInfo& info = engine_.GetFileInfo(order[k]);
            names_.InsertAt(names_.size(), info.path);
            members_.push_back({info.lastWrite, info.lastWriteTicks, info.lastWriteStep, info.size,
                                info.encrypted, false});
        }
    }
    // Names that opened with the password were encrypted with it, as
    // 7-Zip encrypts names and data with one password and never adds to
    // such an archive under another.
    const std::string probe =
        listed_ && !hasEncryptedHeaders_ && !password_.empty() && !passwordChecked_
            ? PasswordProbe(engine_)
            : std::string();
    engine_.ClearFileInfo();
    if (!probe.empty()) {
        opensWithPassword_ = PassesTest(probe);
        passwordChecked_ = opensWithPassword_;
    }
    return result;
}

bool CFilePacker::PassesTest(const std::string& name) {
    CListFile listFile;
    if (!listFile.Create({name}))
        return true;
    const int exitCode = engine_.CmdExec(
        {}, {"t", kNoWildcards, archivePath_, "@" + listFile.Path(), kListFileCharset}, password_);
    listFile.Remove();
    engine_.ClearFailureInfo();
    // Only a test that ran and failed tells: one the user stopped does not.
    return exitCode != exit_code::kFatalError;
}

std::ptrdiff_t CFilePacker::FindEntry(std::string_view name) const {
    const std::ptrdiff_t index = names_.Find(name);
    return index >= 0 ? index : kNotFound;
}

void CFilePacker::Queue(std::string_view name, std::uint64_t size) {
    hasFilesToAdd_ = true;
    byteTotal_ += size;
    addList_.Insert(name, false);
    addResult_ = kArchiveAborted;
}

void CFilePacker::Mark(size_t index) {
    members_[index].Marked = true;
    hasDeletions_ = true;
    deleteResult_ = kArchiveAborted;
}

bool CFilePacker::NeedsUpdate(int format) const {
    // Header encryption can only be changed by writing the archive anew;
    // without a password there is no encryption to change.
    const bool headersChange =
        format == k7z && !password_.empty() && listed_ && encryptHeaders_ != hasEncryptedHeaders_;
    return hasFilesToAdd_ || headersChange;
}

bool CFilePacker::PasswordRefused(bool zip) const {
    // 7-Zip encrypts Zip archives with ASCII passwords only; any other
    // makes every command that writes the archive fail.
    return zip && !IsAscii(password_);
}

std::int32_t CFilePacker::AddFiles(int format, int level, bool solid) {
    ClearFailures();
    const bool sevenZip = format == k7z;
    if (PasswordRefused(!sevenZip)) {
        addResult_ = kArchivePasswordNotAscii;
        return addResult_;
    }
    std::vector<std::string> arguments{
        "a", sevenZip ? "-t7z" : "-tzip", "-ssw", kNoWildcards, kStoreLinks, WorkDirectorySwitch()};
    if (!password_.empty()) {
        if (sevenZip)
            arguments.emplace_back(encryptHeaders_ ? "-mhe=on" : "-mhe=off");
        else
            arguments.emplace_back(encryptionMethod_ == kAes256 ? "-mem=AES256" : "-mem=ZipCrypto");
    }
    if (sevenZip)
        arguments.emplace_back(solid ? "-ms=on" : "-ms=off");
    arguments.push_back("-mx=" + std::to_string(level));
    const std::vector<std::string> names(addList_.begin(), addList_.end());
    const bool anew = NeedsRebuild();
    addResult_ = RunWithListFile(names, std::move(arguments), baseDirectory_, anew);
    // What this packer wrote anew, it wrote with its password.
    if (anew && (addResult_ == 0 || addResult_ == kArchiveWarnings))
        passwordChecked_ = true;
    return addResult_;
}

std::int32_t CFilePacker::DeleteEntries() {
    ClearFailures();
    std::vector<std::string> names;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].Marked)
            names.push_back(names_[i]);
    }
    if (names.empty())
        return 0;
    if (PasswordRefused(!EndsWithNoCase(archivePath_, ".7z"))) {
        deleteResult_ = kArchivePasswordNotAscii;
        return deleteResult_;
    }
    deleteResult_ = RunWithListFile(names, {"d", kNoWildcards, WorkDirectorySwitch()}, {});
    return deleteResult_;
}

std::ptrdiff_t CFilePacker::FindFailure(std::string_view name) const {
    const std::ptrdiff_t index = failureNames_.Find(name);
    return index >= 0 ? index : kNotFound;
}

std::int32_t CFilePacker::GetAddResultOf(std::string_view name) const {
    if (addResult_ == 0)
        return 0;
    if (const std::ptrdiff_t index = FindFailure(name); index != kNotFound)
        return failureCodes_[static_cast<size_t>(index)];
    return addResult_ == kArchiveWarnings ? 0 : addResult_;
}

std::int32_t CFilePacker::GetDeleteResultOf(std::string_view name) const {
    if (deleteResult_ == 0)
        return 0;
    if (const std::ptrdiff_t index = FindFailure(name); index != kNotFound)
        return failureCodes_[static_cast<size_t>(index)];
    return deleteResult_;
}

void CFilePacker::ClearFailures() {
    failureNames_.Clear();
    failureCodes_.clear();
}

void CFilePacker::AddFailure(std::string_view name, std::int32_t code) {
    const std::ptrdiff_t found = failureNames_.Find(name);
    if (found >= 0) {
        failureCodes_[static_cast<size_t>(found)] = code;
        return;
    }
    const auto at = static_cast<size_t>(~found);
    failureNames_.InsertAt(at, std::string(name));
    failureCodes_.insert(failureCodes_.begin() + static_cast<std::ptrdiff_t>(at), code);
}

std::int32_t CFilePacker::RunWithListFile(const std::vector<std::string>& names,
                                          std::vector<std::string> arguments,
                                          const std::string& currentDirectory, bool anew) {
    std::vector<std::string> listed;
    listed.reserve(names.size());
    for (const std::string& name : names) {
        if (IsListFileSafe(name))
            listed.push_back(name);
        else
            AddFailure(name, kArchiveNameNotListable);
    }
    const bool someNotListed = listed.size() < names.size();
    if (!MayWrite())
        return kArchiveAborted;

    CListFile listFile;
    if (!listFile.Create(listed))
        return kArchiveListFileError;
    arguments.push_back("@" + listFile.Path());
    arguments.emplace_back(kListFileCharset);
    std::int32_t result = RunOnArchive(arguments, currentDirectory, anew);
    listFile.Remove();

    for (size_t i = 0; i < engine_.GetNumFailures(); ++i) {
        const ArchiveFailureInfo& failure = engine_.GetFailureInfo(i);
        AddFailure(MemberNameOf(failure.path, currentDirectory), failure.code);
    }
    engine_.ClearFailureInfo();
    // The files that were left out did fail.
    if (result == 0 && someNotListed)
        result = kArchiveWarnings;
    return result;
}

std::int32_t CFilePacker::RunOnArchive(const std::vector<std::string>& arguments,
                                       const std::string& currentDirectory, bool anew) {
    // The archive goes before the list file.
    std::vector<std::string> command = arguments;
    const auto archiveAt = command.end() - 2;
    // Where the path no longer leads to the archive's own directory, the
    // command wrote elsewhere and failed; the leftovers wait in the
    // directory for the next run, which puts the archive right.
    if (!anew) {
        command.insert(archiveAt, archivePath_);
        const ArchiveUpdate update = BeginArchiveUpdate(archivePath_);
        const int exitCode = engine_.CmdExec(currentDirectory, command, password_);
        if (!MayWrite())
            return kArchiveAborted;
        FinishArchiveUpdate(archivePath_, update);
        return ArchiveResultFromExitCode(exitCode);
    }
    // The old archive is not opened at all: the new one is written beside
    // it and takes its place only once it is complete.
    const std::string fresh = BeginArchiveRebuild(archivePath_);
    command.insert(archiveAt, fresh);
    const int exitCode = engine_.CmdExec(currentDirectory, command, password_);
    if (!MayWrite())
        return kArchiveAborted;
    const bool complete = exitCode == exit_code::kSuccess || exitCode == exit_code::kWarnings;
    if (FinishArchiveRebuild(archivePath_, fresh, complete) != 0 && complete)
        return ArchiveResultFromExitCode(exit_code::kFatalError);
    return ArchiveResultFromExitCode(exitCode);
}

std::string CFilePacker::WorkDirectorySwitch() const {
    const PathStyle style = PathStyle::Native();
    size_t end = archivePath_.size();
    while (end > 0 && !style.IsSeparator(archivePath_[end - 1]))
        --end;
    return "-w" + archivePath_.substr(0, end);
}

}  // namespace vm
