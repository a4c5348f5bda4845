/*
 * Builds the main window's caption from a job path, putting the untitled text in place of an empty
 * path.
 */
#include "presentation/main_window/main_window_title.h"

#include "base/string_table.h"

namespace vm {

namespace {}  // namespace

std::string MainWindowTitle(const std::string& jobPath) {
    const std::string name = jobPath.empty() ? std::string(LoadText(TextId::kUntitled)) : jobPath;
    return FormatText(TextId::kMainWindowTitle, name.c_str());
}

}  // namespace vm
