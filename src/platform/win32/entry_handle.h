#pragma once

// Entries of an open directory reached through the directory's handle
// rather than its path, and the changes made through an entry's own handle:
// a directory renamed or swapped for a link after it was opened cannot
// redirect a deletion elsewhere.

#include <windows.h>

#include <string_view>

#include "platform/open_directory.h"
#include "platform/win32/system_path.h"

namespace vm {

// Opens the entry `name` of `directory` relative to its handle with
// `access` (the entry itself when it is a link, never what it points to).
// `options` may add FILE_DIRECTORY_FILE or FILE_NON_DIRECTORY_FILE.
// `disposition` FILE_CREATE creates a new file instead, which fails with
// err::kFileExists when anything, a link included, holds the name.
int OpenEntry(const CDirectoryHandle& directory, std::string_view name, ACCESS_MASK access,
              ULONG options, CUniqueHandle& entry, ULONG disposition = FILE_OPEN);

// The access the removals below need on the entry's handle.
inline constexpr ACCESS_MASK kRemoveAccess = DELETE | FILE_READ_ATTRIBUTES;
// Deletes the file or link `entry` (a link to a directory, or a junction,
// as itself); a directory gives err::kIsDirectory, a read-only file
// err::kAccessDenied.
int RemoveOpenedFile(HANDLE entry);
// Deletes the empty directory (or the link to one) `entry`.
int RemoveOpenedDirectory(HANDLE entry);

// The access SetOpenedReadOnly needs on the entry's handle.
inline constexpr ACCESS_MASK kAttributeAccess = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
// Sets or clears the read-only attribute of `entry`; a link gives
// err::kIsSymlink.
int SetOpenedReadOnly(HANDLE entry, bool readOnly);

}  // namespace vm
