#pragma once

#include <cstdint>
#include <string>

#include "base/sorted_string_array.h"
#include "base/string_array_ex.h"
#include "job/action_condition.h"
#include "job/action_map.h"
#include "job/dir_filter.h"
#include "job/directory_list.h"
#include "job/file_filter_map.h"
#include "job/mail_account_map.h"

namespace vm {

// Everything that describes one backup job, and its job file (".vmj").
// A new job holds the defaults below; the drive prefix and the archive file
// name come from the string table (texts 801 and 800) each time a job is
// constructed or read, so a language pack can change them.
class CBackupJob {
public:
    enum TargetType : std::int32_t {
        kTargetFixedPath = 0,     // targetFixedPath
        kTargetDriveLabel = 1,    // the drive with targetDriveLabel
        kTargetProgramDrive = 2,  // the drive the program was started from
    };
    enum SubdirectoryLayout : std::int32_t {
        kLayoutDriveDirectory = 0,   // drivePrefix + drive + drivePostfix, then the full path
        kLayoutFullPath = 1,         // the full path without a drive directory
        kLayoutBelowCommonRoot = 2,  // the path below the include directories' common root
    };
    enum CleanupFilesMode : std::int32_t {
        kCleanupDeletedFiles = 0,    // files that no longer exist in the source
        kCleanupUnmatchedFiles = 1,  // every file that does not match the job
    };
    enum CleanupDirectoriesMode : std::int32_t {
        kCleanupFromIncludes = 0,  // beginning from the included directories
        kCleanupFromTarget = 1,    // beginning from the target with the drive directory
    };
    enum AutoContinueAction : std::int32_t {
        kAutoCancelRun = 0,
        kAutoSkipPhase = 1,
        kAutoContinue = 2,
    };
    enum LogTarget : std::int32_t {
        kLogNone = 0,
        kLogTargetDirectory = 1,
        kLogFixedPath = 2,
        kLogTargetDrive = 3,  // logTargetDriveDirectory on the backup drive
    };
    enum LogContent : std::int32_t { kLogSummary = 1, kLogErrors = 2, kLogActions = 4 };
    enum LogFormat : std::int32_t { kLogHumanReadable = 0, kLogMachineReadable = 1 };
    enum CompressionFormat : std::int32_t { kFormatZip = 0, kFormat7z = 1 };
    enum EncryptionMethod : std::int32_t { kZipCrypto = 0, kAes256 = 1 };

    // The confirmation of one phase (backup or cleanup) of a run.
    struct Confirmation {
        bool confirm = false;
        bool confirmAlways = false;
        bool autoContinue = true;
        std::int32_t autoContinueSeconds = 30;
        std::int32_t autoContinueAction = kAutoContinue;

        bool operator==(const Confirmation&) const = default;
    };

    CBackupJob();

    // Every member, the job path included.
    bool operator==(const CBackupJob& other) const;

    // Reads a job file. False when it cannot be read; the job is then
    // unchanged. Mail accounts read are added to those the job holds.
    bool Load(const std::string& path);
    // The same; `error` is the system error code of a failed load (0 after
    // a good one).
    bool Load(const std::string& path, int& error);
    // Writes the job file from an empty document. When writing succeeds and
    // keepPath is false, the job path becomes `path`.
    bool Save(const std::string& path, bool keepPath);

    // Job
    std::string description;

    // Target
    std::int32_t targetType = kTargetFixedPath;
    std::string targetFixedPath;
    std::string targetDriveLabel;
    std::string targetDriveLabelDirectory;
    std::string targetProgramDriveDirectory;
    bool allowDecryption = false;
    std::int32_t subdirectories = kLayoutDriveDirectory;
    std::string drivePrefix;  // text 801
    std::string drivePostfix;
    bool ignoreTwoSeconds = false;
    bool alsoCheckFileSize = false;

    // Sources and filters
    CDirectoryList directories;
    CFileFilterMap filters;
    CSortedStringArray defaultIncludeFilters;  // filter GUIDs
    CSortedStringArray defaultExcludeFilters;  // filter GUIDs
    CDirFilterMap dirFilters;

    // Compression
    bool compressionEnable = false;
    bool granularityEnable = true;
    std::int32_t granularity = 1;  // directory level 1 to 10
    std::int32_t compressionFormat = kFormatZip;
    std::int32_t compressionLevel = 5;  // 0, 1, 3, 5, 7 or 9
    bool solidArchive = false;
    std::string archiveFilename;  // text 800
    bool encryptArchive = false;
    std::int32_t encryptionMethod = kZipCrypto;
    std::string archivePassword;  // clear text; scrambled in the file
    bool encryptHeaders = false;

    // Cleanup
    std::int32_t cleanupFiles = kCleanupDeletedFiles;
    std::int32_t cleanupDirectories = kCleanupFromIncludes;
    bool cleanupWriteProtected = false;

    // Confirmations
    Confirmation backupConfirmation;
    Confirmation cleanupConfirmation;

    // Logging
    std::int32_t logTarget = kLogTargetDirectory;
    std::string logFixedPath;
    std::string logTargetDriveDirectory;
    bool limitNumLogfiles = true;
    std::int32_t numLogfiles = 3;
    std::int32_t logContent = kLogSummary | kLogErrors;
    std::int32_t logFormat = kLogHumanReadable;

    // Actions
    CActionMap actions;
    CStringArrayEx preBackupActions;             // action GUIDs in execution order
    CStringArrayEx postBackupActions;            // action GUIDs in execution order
    CActionConditionArray postBackupConditions;  // one per post-backup action
    CMailAccountMap mailAccounts;

    // The file the job was last loaded from or saved to.
    std::string jobPath;
};

}  // namespace vm
