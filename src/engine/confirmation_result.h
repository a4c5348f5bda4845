#pragma once

#include "engine/file_array.h"

namespace vm {

// After a cleanup confirmation answered "continue": the files the user
// unchecked stay on the target, and so must the directories that hold them.
// For every entry of `removed` its directory and then each ancestor, one
// level at a time towards the root, is taken out of `dirDeleteList`; the
// walk for an entry stops at the first level that is not (or no longer) in
// the list, as the levels above it were either never to be removed or have
// been taken out already.
void KeepDirectoriesOfRemovedFiles(const CFileArray& removed, CFileArray& dirDeleteList);

}  // namespace vm
