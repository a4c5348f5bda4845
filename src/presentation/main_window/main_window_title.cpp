#include "presentation/main_window/main_window_title.h"

#include "base/string_table.h"

namespace vm {

namespace {
constexpr int kTitleText = 6001;  // "Vaultmoor - %s"
constexpr int kUntitledText = 202;
}  // namespace

std::string MainWindowTitle(const std::string& jobPath) {
    const std::string name = jobPath.empty() ? std::string(LoadText(kUntitledText)) : jobPath;
    return FormatText(kTitleText, name.c_str());
}

}  // namespace vm
