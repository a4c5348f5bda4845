/*
 * Stores one drive identity per job in an INI file, keyed by the job's canonical path. Each job
 * gets a section named from a 64-bit hash of that key. The section also stores the key itself, so
 * Recall can reject a section that belongs to another path with the same hash. Remember and Forget
 * both consult Recall first, so an unchanged record is not rewritten and a missing one needs no
 * write. Any write reloads the whole file and saves it back.
 */
#include "engine/target_drive_memory.h"

#include <cstdint>
#include <utility>

#include "base/ini_file.h"
#include "engine/file_name.h"
#include "platform/directory_identity.h"
#include "platform/file_system.h"

namespace vm {

namespace {

constexpr char kJob[] = "Job";
constexpr char kMountPoint[] = "MountPoint";
constexpr char kUuid[] = "UUID";
constexpr char kType[] = "Type";
constexpr char kSource[] = "Source";
constexpr char kDevice[] = "Device";
constexpr char kLabel[] = "Label";

// One job file has one entry, however its path is written.
std::string JobKey(const std::string& jobPath) {
    // When CanonicalPath returns empty, the path as written becomes the key; an empty job path
    // therefore keys as empty.
    const std::string canonical = CanonicalPath(jobPath);
    return canonical.empty() ? jobPath : canonical;
}

// Paths may hold anything a section name cannot; the section is named by a
// hash of the path, which the entry repeats.
std::string SectionOf(const std::string& key) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string section = "TargetDrive.";
    // Takes sixteen nibbles from the top down, so the name is "TargetDrive." plus exactly 16
    // lowercase hex digits, with leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4)
        section += kDigits[(hash >> shift) & 0xF];
    return section;
}

// Unlike IsSameVolume, every stored field counts here, including label and mount point, so a
// relabelled drive gets written again.
bool IsSameRecord(const VolumeIdentity& a, const VolumeIdentity& b) {
    return a.mountPoint == b.mountPoint && a.uuid == b.uuid && a.fsType == b.fsType &&
           a.source == b.source && a.device == b.device && a.label == b.label;
}

}  // namespace

std::string CTargetDriveMemory::FileBeside(const std::string& settingsPath) {
    if (settingsPath.empty())
        return {};
    return CFileName(settingsPath).RootAndDirectory() + kFileName;
}

CTargetDriveMemory::CTargetDriveMemory(std::string file) : file_(std::move(file)) {}

std::optional<VolumeIdentity> CTargetDriveMemory::Recall(const std::string& jobPath) const {
    CIniFile ini;
    if (file_.empty() || !ini.Load(file_))
        return std::nullopt;
    const std::string key = JobKey(jobPath);
    const std::string section = SectionOf(key);
    // A section under this hash that names another job is not this job's record.
    if (!ini.HasSection(section) || ini.GetString(section, kJob) != key)
        return std::nullopt;
    VolumeIdentity drive;
    drive.mountPoint = ini.GetString(section, kMountPoint);
    drive.uuid = ini.GetString(section, kUuid);
    drive.fsType = ini.GetString(section, kType);
    drive.source = ini.GetString(section, kSource);
    drive.device = ini.GetString(section, kDevice);
    drive.label = ini.GetString(section, kLabel);
    // A record without a mount point counts as none, which matches Remember's refusal to store
    // one.
    if (drive.mountPoint.empty())
        return std::nullopt;
    return drive;
}

bool CTargetDriveMemory::Remember(const std::string& jobPath, const VolumeIdentity& drive) const {
    if (file_.empty() || drive.mountPoint.empty())
        return false;
    // Skips the write when the file already holds exactly this record.
    if (const std::optional<VolumeIdentity> known = Recall(jobPath);
        known && IsSameRecord(*known, drive)) {
        return true;
    }
    CIniFile ini;
    ini.Load(file_);  // a missing file starts empty
    const std::string key = JobKey(jobPath);
    const std::string section = SectionOf(key);
    // Deleting first leaves only the keys written below in the section.
    ini.DeleteSection(section);
    ini.SetString(section, kJob, key);
    ini.SetString(section, kMountPoint, drive.mountPoint);
    ini.SetString(section, kUuid, drive.uuid);
    ini.SetString(section, kType, drive.fsType);
    ini.SetString(section, kSource, drive.source);
    ini.SetString(section, kDevice, drive.device);
    ini.SetString(section, kLabel, drive.label);
    // Creates the directory before saving, so the very first Remember can write the file.
    CreatePath(CFileName(file_).RootAndDirectory());
    return ini.Save(file_);
}

bool CTargetDriveMemory::Forget(const std::string& jobPath) const {
    // No file, or no record for this job (including a section under its hash that names another
    // job), counts as already forgotten.
    if (file_.empty() || !Recall(jobPath))
        return true;
    CIniFile ini;
    // Recall has just read the file; if loading fails now, the record cannot be removed.
    if (!ini.Load(file_))
        return false;
    ini.DeleteSection(SectionOf(JobKey(jobPath)));
    return ini.Save(file_);
}

}  // namespace vm
