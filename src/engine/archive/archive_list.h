#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/file_name.h"

namespace vm {

class CArchiveEngine;
class CBackupJob;
class CFilePacker;
class CTargetMapping;
class RunState;

// How a compressed job writes its archives.
struct ArchiveSettings {
    std::int32_t format = 0;  // CFilePacker::Format
    std::int32_t level = 5;
    bool solid = false;
    // The members are to be encrypted: encryption is on and there is a
    // password. Without a password nothing can be encrypted, and members
    // that are not would otherwise count as outdated in every run.
    bool encrypt = false;
    std::string password;
    bool encryptHeaders = false;
    std::int32_t encryptionMethod = 0;  // CFilePacker::EncryptionMethod

    static ArchiveSettings FromJob(const CBackupJob& job);
    bool SevenZip() const;
};

// Creates the packer of the archive `archivePath` with its base directory,
// gives it the job's password (when encryption is on), lists the archive
// and hands the packer to a new ArchiveList entry, which owns it.
CFilePacker& AddListedArchive(RunState& run, CArchiveEngine& engine, std::string archivePath,
                              const std::string& baseDirectory);

// The packer of the archive that holds the source file `file`. On first use
// the packer is created with the file's archive base directory, opened on
// the archive, given the job's password (when encryption is on) and the
// archive is listed; an ArchiveList entry for the archive then owns it.
CFilePacker& OpenArchive(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine,
                         const CFileName& file);

// Opens the archive of every BackupSet file, so that ArchiveList holds all
// archives of the run even when no check phase ran. Waits while paused and
// leaves when stopped.
void OpenRunArchives(RunState& run, const CTargetMapping& mapping, CArchiveEngine& engine);

// The name of a source path inside the packer's archive: the path after the
// packer's base directory; empty when the path does not lie below it.
std::string MemberNameIn(const CFilePacker& packer, std::string_view sourcePath);

// The directory (ending in the separator) that holds the packer's archive.
std::string ArchiveDirectoryOf(const CFilePacker& packer);

// Destroys every packer of ArchiveList and clears its Packer field.
void DestroyPackers(RunState& run);

}  // namespace vm
