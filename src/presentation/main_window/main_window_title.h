#pragma once

#include <string>

namespace vm {

// The main window's caption: "Vaultmoor - " with the job file's full path,
// or with "Untitled" for a job that has no file yet.
std::string MainWindowTitle(const std::string& jobPath);

}  // namespace vm
