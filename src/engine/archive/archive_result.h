#pragma once

#include <cstdint>
#include <string>

namespace vm {

// Result codes of archive operations. An exit code e of the archive program
// is stored as kArchiveEngineFlag | e, which keeps these codes apart from
// system error codes in a file's result.
inline constexpr std::int32_t kArchiveEngineFlag = 0x20000000;
inline constexpr std::int32_t kArchiveWarnings = kArchiveEngineFlag | 1;
inline constexpr std::int32_t kArchiveFatalError = kArchiveEngineFlag | 2;
inline constexpr std::int32_t kArchiveCommandLineError = kArchiveEngineFlag | 7;
inline constexpr std::int32_t kArchiveOutOfMemory = kArchiveEngineFlag | 8;
// The list file for the command could not be written; nothing ran.
inline constexpr std::int32_t kArchiveListFileError = kArchiveEngineFlag | 9;
// The file's name cannot be written to a list file (a double quote, a line
// break or bytes that are not UTF-8); only that file failed.
inline constexpr std::int32_t kArchiveNameNotListable = kArchiveEngineFlag | 10;
// The job's password holds characters other than ASCII, which 7-Zip refuses
// for Zip encryption; nothing ran.
inline constexpr std::int32_t kArchivePasswordNotAscii = kArchiveEngineFlag | 11;
inline constexpr std::int32_t kArchiveAborted = kArchiveEngineFlag | 255;

// The archive program's exit codes.
namespace exit_code {
inline constexpr int kSuccess = 0;
inline constexpr int kWarnings = 1;
inline constexpr int kFatalError = 2;
inline constexpr int kCommandLineError = 7;
inline constexpr int kOutOfMemory = 8;
inline constexpr int kUserStopped = 255;
}  // namespace exit_code

// 0 stays 0; any other exit code gets the archive engine flag.
std::int32_t ArchiveResultFromExitCode(int exitCode);

// True for the codes from kArchiveEngineFlag | 1 to kArchiveEngineFlag | 255.
bool IsArchiveResult(std::int32_t code);

// The text of 0 or of an archive result code (IsArchiveResult).
std::string ArchiveResultText(std::int32_t code);

}  // namespace vm
