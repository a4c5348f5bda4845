#pragma once

#include <string>

namespace vm {

// Result codes of a run: the worker's return value, what post-backup action
// conditions test, and BackupResult in the logs.
inline constexpr int kResultNoError = 0;
inline constexpr int kResultErrors = 1;
inline constexpr int kResultTargetNotSpecified = 2;
inline constexpr int kResultTargetDriveNotFound = 3;
inline constexpr int kResultCantCreateTarget = 4;
inline constexpr int kResultTargetWriteProtected = 5;
inline constexpr int kResultTargetAmbiguous = 6;
inline constexpr int kResultPasswordTooLong = 7;
// The target's path no longer leads to the directory the run checked at its
// start (replaced, moved, unmounted): for the run the target is gone.
inline constexpr int kResultTargetChanged = kResultTargetDriveNotFound;
// The target is, contains or lies where copies would overwrite a source.
inline constexpr int kResultTargetOverlapsSource = 8;
// The target is the file system root, the home directory or a directory of
// the system, where a cleanup would delete what is no backup.
inline constexpr int kResultTargetNotAllowed = 9;
// The job names no source directory, or a path it cannot be.
inline constexpr int kResultInvalidPath = 10;
inline constexpr int kResultAborted = 100;

// Status texts of a run (string-table numbers passed to RunListener::Status).
inline constexpr int kStatusScanningSources = 220;
inline constexpr int kStatusScanningTarget = 221;
inline constexpr int kStatusChecking = 222;
inline constexpr int kStatusCopying = 223;
inline constexpr int kStatusCleaningUp = 224;
inline constexpr int kStatusSettingFolderTimes = 225;
inline constexpr int kStatusWritingLog = 226;
inline constexpr int kStatusWaitingForTarget = 227;
inline constexpr int kStatusInterrupted = 235;
inline constexpr int kStatusBackupFinished = 238;
inline constexpr int kStatusCleanupFinished = 239;
inline constexpr int kStatusBothFinished = 240;

// The string-table number of the result's short text ("No error" …);
// 0 for a code without text.
int RunResultTextId(int code);
// The short text; empty for a code without text.
std::string RunResultText(int code);
// The string-table number of the message shown at the end of a run (codes
// 2 to 10); 0 when there is none. Codes 8 to 10 name their directories in
// the run's resultMessage instead.
int RunResultMessageId(int code);

}  // namespace vm
