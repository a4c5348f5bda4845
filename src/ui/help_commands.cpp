#include "ui/help_commands.h"

#include "app/manual_path.h"
#include "job/string_table.h"
#include "ui/desktop_open.h"

namespace vm {

int OpenManual(const std::string& languageName, const std::string& programDirectory) {
    return OpenOnDesktop(ManualPath(languageName, programDirectory));
}

std::string HomepageAddress() {
    return "http://" + std::string(LoadText(2000));
}

int VisitHomepage() {
    return OpenOnDesktop(HomepageAddress());
}

}  // namespace vm
