#pragma once

#include <string>

#include "base/text_id.h"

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

// The result's short text ("No error" …); TextId{} for a code without text.
TextId RunResultTextId(int code);
// The short text; empty for a code without text.
std::string RunResultText(int code);
// The message shown at the end of a run (codes 2 to 10); TextId{} when there
// is none. Codes 8 to 10 name their directories in the run's resultMessage
// instead.
TextId RunResultMessageId(int code);

}  // namespace vm
