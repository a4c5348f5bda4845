/*
 * Creates, finds and frees the packers of a compressed run's archives, which live in ArchiveList
 * keyed by archive path. OpenArchive looks a file's archive up and, on first use, has
 * AddListedArchive create the packer, set its write check and password, list the archive and
 * insert the owning entry. The raw Packer pointers stay owned by their entries until
 * DestroyPackers deletes them. MemberNameIn maps a source path to its member name by cutting off
 * the packer's base directory.
 */
#include "engine/archive/archive_list.h"

#include <memory>

#include "engine/archive/file_packer.h"
#include "engine/run_state.h"
#include "engine/target_check.h"
#include "engine/target_mapping.h"
#include "job/backup_job.h"

namespace vm {

ArchiveSettings ArchiveSettings::FromJob(const CBackupJob& job) {
    ArchiveSettings settings;
    settings.format = job.compressionFormat;
    settings.level = job.compressionLevel;
    settings.solid = job.solidArchive;
    // A password is still copied below when encryption is on, even if empty; only `encrypt`
    // requires one.
    settings.encrypt = job.encryptArchive && !job.archivePassword.empty();
    if (job.encryptArchive) {
        settings.password = job.archivePassword;
        settings.encryptHeaders = job.encryptHeaders;
        settings.encryptionMethod = job.encryptionMethod;
    }
    return settings;
}

bool ArchiveSettings::SevenZip() const {
    return format == CFilePacker::k7z;
}

CFilePacker& OpenArchive(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine,
                         const CFileName& file) {
    std::string archivePath = mapping.ArchivePath(file);
    // The lookup goes by archive path, so all files mapped to one archive share a packer, and the
    // base directory of the first file opened stays.
    if (const std::ptrdiff_t found = run.archiveList.Find(archivePath); found >= 0)
        return *run.archiveList[found].Packer;

    return AddListedArchive(run, engine, std::move(archivePath), mapping.ArchiveBaseDir(file));
}

CFilePacker& AddListedArchive(RunState& run, CArchiveEngine& engine, std::string archivePath,
                              const std::string& baseDirectory) {
    auto packer = std::make_unique<CFilePacker>(engine, baseDirectory);
    packer->SetArchive(archivePath);
    // 7-Zip is given the archive's path: the target must still be the one
    // checked each time before it writes there.
    packer->SetWriteCheck([&run] { return TargetUnchanged(run); });
    if (run.job.encryptArchive) {
        const ArchiveSettings settings = ArchiveSettings::FromJob(run.job);
        packer->SetEncryption(settings.password, settings.encryptHeaders,
                              settings.encryptionMethod);
    }
    // A listing that fails leaves the member list empty: every file of the
    // archive then counts as missing and is packed again.
    packer->ListArchive();

    ENTRY entry;
    entry.Path = std::move(archivePath);
    entry.Packer = packer.release();  // owned by the ArchiveList entry
    // The reference is taken before `entry` is moved into the list; it stays valid because the
    // packer lives on the heap.
    CFilePacker& opened = *entry.Packer;
    run.archiveList.InsertOrReplace(std::move(entry));
    return opened;
}

void OpenRunArchives(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine) {
    const PathStyle style = mapping.Style();
    for (const ENTRY& entry : run.backupSet) {
        run.WaitWhilePaused();
        if (run.IsStopped())
            return;
        OpenArchive(run, mapping, engine, CFileName(entry.Path.Str(), style));
    }
}

std::string MemberNameIn(const CFilePacker& packer, std::string_view sourcePath) {
    const std::string& base = packer.GetBaseDirectory();
    // With the base "/src/", "/src/a/b.txt" gives "a/b.txt", while "/src/" itself (not longer than
    // the base) gives empty.
    if (sourcePath.size() <= base.size() || !PathStartsWith(sourcePath, base))
        return {};
    return std::string(sourcePath.substr(base.size()));
}

std::string ArchiveDirectoryOf(const CFilePacker& packer) {
    return CFileName(packer.GetArchivePath()).RootAndDirectory();
}

void DestroyPackers(RunState& run) {
    for (std::ptrdiff_t i = 0; i < run.archiveList.Size(); ++i) {
        // Entries are read by value and written back with Set, so the null must be stored again;
        // the entries stay, and PackCopyList skips a null Packer.
        ENTRY entry = run.archiveList[i];
        delete entry.Packer;
        entry.Packer = nullptr;
        run.archiveList.Set(i, std::move(entry));
    }
}

}  // namespace vm
